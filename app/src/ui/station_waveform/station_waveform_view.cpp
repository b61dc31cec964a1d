/*
 * Runs the waveform view: fetches frames, turns each result into a PGA and a status text, and lays
 * out header and chart. The timer, the refresh button and the toggle all lead to tick, which
 * awaits the service, lets apply store the outcome in the members and calls rebuild to hand them
 * to both children. m_busy keeps fetches from overlapping. As tick and start are coroutines that
 * may outlive the view, they ask an AliveGuard after each wait before touching a member.
 */
#include "ui/station_waveform/station_waveform_view.h"

#include <QPointer>

#include <exception>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_feed.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/station_waveform/station_waveform_chart.h"
#include "ui/station_waveform/station_waveform_header.h"
#include "ui/station_waveform/station_waveform_texts.h"
#include "ui/widgets/layout_items.h"

namespace varnek {

namespace {

namespace waveform_texts = station_waveform_texts;

constexpr int kViewInset = 16;
constexpr int kHeaderGap = 12;

// A feed passed in wins; the signed-in account is asked for one only when there is none.
std::unique_ptr<CatalogFeed> feedOrAccounts(ProviderScope& scope,
                                            std::unique_ptr<CatalogFeed> feed) {
    if (feed) {
        return feed;
    }
    return scope.read(cloudAccountProvider).catalogFeed();
}

}  // namespace

// The id is read from m_station because the parameter has been moved from by then. This holds only
// while m_station is declared before m_service, since members are initialised in the order of
// their declaration.
StationWaveformView::StationWaveformView(ProviderScope& scope, Station station,
                                         std::unique_ptr<CatalogFeed> feed,
                                         std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      m_station(std::move(station)),
      m_service(std::make_unique<StationWaveformService>(
          feedOrAccounts(scope, std::move(feed)), m_station.id, scope.read(clockProvider).get())),
      m_refreshTimer(scope.read(clockProvider).get().createTimer()) {
    setObjectName(QStringLiteral("stationWaveformView"));
    m_chart = new StationWaveformChart(this);
    m_header = new StationWaveformHeader(
        m_station, std::move(onClose), [this](bool on) { toggle(on); },
        [this] { startUnawaited(QStringLiteral("waveform refresh"), tick()); }, this);
    connect(m_refreshTimer.get(), &ClockTimer::timeout, this,
            [this] { startUnawaited(QStringLiteral("waveform refresh"), tick()); });
    rebuild();
    startUnawaited(QStringLiteral("waveform start"), start());
}

StationWaveformView::~StationWaveformView() {
    m_refreshTimer->stop();
    m_service->dispose();
}

// The repeating timer starts only after the first fetch has ended. Auto refresh may have been
// switched off during that wait, so it is checked again; otherwise the timer would run in a paused
// view.
QCoro::Task<void> StationWaveformView::start() {
    const AliveGuard alive(this);
    co_await tick();
    if (alive && m_autoRefresh) {
        startRefreshTimer();
    }
}

QCoro::Task<void> StationWaveformView::tick() {
    // One fetch at a time: a tick while the last one still waits (up to 8 s) is skipped.
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    const AliveGuard alive(this);
    std::optional<QString> failure;
    std::optional<StationWaveformFrame> frame;
    try {
        frame = co_await m_service->fetch(m_autoRefresh);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The view may have been destroyed during the wait. The failure and the frame are locals of
    // the coroutine and still exist, but no member may be touched, not even m_busy.
    if (!alive) {
        co_return;
    }
    // A thrown error changes only the status text, so the last PGA stays on show; an answer
    // without a PGA clears it in apply.
    if (failure) {
        m_statusText = waveform_texts::kFetchFailed.in(viewLanguage(*this)).toString() + *failure;
    } else {
        apply(frame);
    }
    m_busy = false;
    rebuild();
}

// Tells three outcomes apart: a frame with a PGA, a frame without one (the station has no data,
// and the last observed time is shown), and no frame at all, where the service's last error or a
// fixed text is shown.
void StationWaveformView::apply(const std::optional<StationWaveformFrame>& frame) {
    const TextLanguage language = viewLanguage(*this);
    if (frame && frame->hasPga) {
        m_pga = frame->pga;
        m_hasPga = true;
        m_statusText = waveform_texts::kObserved.in(language).toString() + frame->observedAt +
                       QStringLiteral(" JST · ") + QString::number(m_service->history().size()) +
                       QStringLiteral("s");
        return;
    }
    m_pga.reset();
    m_hasPga = false;
    if (frame) {
        m_statusText = waveform_texts::kNoData.in(language).toString() +
                       m_service->lastObserved().value_or(QString());
    } else {
        m_statusText =
            m_service->lastError().value_or(waveform_texts::kUnreachable.in(language).toString());
    }
}

// The new value is stored first because tick passes it to the fetch. Switching on fetches at once
// instead of after the first interval; if a fetch is still waiting, that tick is skipped and the
// timer brings the next.
void StationWaveformView::toggle(bool autoRefresh) {
    m_autoRefresh = autoRefresh;
    m_refreshTimer->stop();
    if (autoRefresh) {
        startUnawaited(QStringLiteral("waveform refresh"), tick());
        startRefreshTimer();
    } else {
        m_service->pause();
    }
    rebuild();
}

void StationWaveformView::startRefreshTimer() {
    m_refreshTimer->setSingleShot(false);
    m_refreshTimer->start(kRefreshMs);
}

void StationWaveformView::rebuild() {
    // Events can arrive while the constructor still runs. The header is created after the chart,
    // so once it is set both children exist.
    if (m_header == nullptr) {
        return;
    }
    m_header->refresh({.pga = m_pga,
                       .hasPga = m_hasPga,
                       .statusText = m_statusText,
                       .autoRefresh = m_autoRefresh});
    m_chart->refresh(m_service->history());
    // New texts can change the header's height, so the layout is worked out again.
    arrange();
}

bool StationWaveformView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Placed in another tree, the view takes its language and theme.
    if (mayChangeViewLanguage(*event) || event->type() == QEvent::PaletteChange) {
        rebuild();
    }
    return handled;
}

void StationWaveformView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// In a wide view the chart fills everything and is told how much of its top to keep free; at 960
// px the header is 928 px wide. In a narrow one they are stacked: with a height of 500 and a
// header of 80, the chart starts at 92 and gets 408.
void StationWaveformView::arrange() {
    const int w = width();
    const int h = height();
    if (w >= kWideFrom) {
        const int headerWidth = w - 2 * kViewInset;
        const int headerHeight = m_header->hasHeightForWidth()
                                     ? m_header->heightForWidth(headerWidth)
                                     : m_header->sizeHint().height();
        m_chart->setTopInset(headerHeight + kHeaderGap);
        m_chart->setGeometry(0, 0, w, h);
        m_header->setGeometry(kViewInset, kViewInset, headerWidth, headerHeight);
        // The chart covers the same area, so the header must lie in front to be seen and clicked.
        m_header->raise();
        return;
    }
    const int headerHeight = heightAtWidth(*m_header, w);
    m_chart->setTopInset(0);
    m_header->setGeometry(0, 0, w, headerHeight);
    m_chart->setGeometry(0, headerHeight + kHeaderGap, w,
                         std::max(0, h - headerHeight - kHeaderGap));
}

}  // namespace varnek
