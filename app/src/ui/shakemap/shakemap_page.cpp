/*
 * Runs ShakeMap searches and shows their answer. A preset, the filter sheet, the refresh button or
 * the retry button leads to startRun(), which launches the coroutine run(); that asks the service
 * with m_query, stores the reply and calls rebuild(). Widgets show the loading, failure, preset
 * and event state through rebuild(), so a change to any of these members has to be followed by it;
 * the list's rows are the exception and are filled in run().
 */
#include "ui/shakemap/shakemap_page.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "geo_names/epicenter_regions.h"
#include "map/geodata_providers.h"
#include "services/products/shakemap/shakemap_service.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "ui/detail/chip_strip.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/detail_top_bar.h"
#include "ui/detail/modal_sheet.h"
#include "ui/pages/gated_page.h"
#include "ui/shakemap/shakemap_event_list.h"
#include "ui/shakemap/shakemap_filter_sheet.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/shakemap/shakemap_message.h"
#include "ui/shakemap/shakemap_service_factory.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"

Q_LOGGING_CATEGORY(lcShakemapPage, "varnek.ui.shakemap")

namespace varnek {

namespace {

// The chip order. It has to match the enum's own values from 0 up, because a click reads this
// array by chip index while rebuild() selects the chip numbered int(*m_preset).
constexpr ShakemapPreset kShakemapPresets[] = {ShakemapPreset::day, ShakemapPreset::week,
                                               ShakemapPreset::month, ShakemapPreset::major,
                                               ShakemapPreset::alerts};

// Indexed by int(preset), so a new preset needs its name at the matching place. The names become
// object names such as "preset:week".
constexpr const char16_t* kPresetNames[] = {u"day", u"week", u"month", u"major", u"alerts"};

// The pages of the main area, in the order of its stack.
enum class ShakemapBody { failed, starting, blank, empty, list };

constexpr int kSummaryRingSize = 14;
constexpr int kStartRingSize = 36;

// The chip label of a preset.
QString shakemapPresetLabel(const SmStr& texts, ShakemapPreset preset) {
    switch (preset) {
        case ShakemapPreset::day:
            return texts.pDay();
        case ShakemapPreset::week:
            return texts.pWeek();
        case ShakemapPreset::month:
            return texts.pMonth();
        case ShakemapPreset::major:
            return texts.pMajor();
        case ShakemapPreset::alerts:
            break;
    }
    return texts.pAlerts();
}

}  // namespace

ShakemapPage::ShakemapPage(ProviderScope& scope, ShakemapServiceFactory makeService,
                           QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_makeService(std::move(makeService)) {
    setObjectName(QStringLiteral("shakemapPage"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(8);
    column->addWidget(titleArea(texts));
    column->addWidget(presetBand(texts));

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(8, 0, 8, 0);
    m_summary = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    m_summary->setObjectName(QStringLiteral("summary"));
    summaryRow->addWidget(m_summary, 1);
    m_summaryRing = new ProgressRing(m_clock, kSummaryRingSize, 2, this);
    m_summaryRing->setObjectName(QStringLiteral("summaryRing"));
    summaryRow->addWidget(m_summaryRing);
    column->addLayout(summaryRow);

    // The widgets are added in the order of ShakemapBody, since rebuild() uses the enum value as
    // the stack index: failed is 0, list is 4.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    auto* failed = new ShakemapMessage(QStringLiteral("cloud_off"), texts.loadFailed(),
                                       texts.loadFailedDesc(), this);
    failed->setObjectName(QStringLiteral("failedMessage"));
    failed->setAction(texts.retry(), [this] { startRun(true); });
    m_body->addWidget(failed);
    auto* starting = new QWidget(this);
    starting->setObjectName(QStringLiteral("starting"));
    auto* centre = new QVBoxLayout(starting);
    auto* startRing = new ProgressRing(m_clock, kStartRingSize, 3, starting);
    startRing->setObjectName(QStringLiteral("startRing"));
    centre->addWidget(startRing, 0, Qt::AlignCenter);
    m_body->addWidget(starting);
    auto* blank = new QWidget(this);
    blank->setObjectName(QStringLiteral("blank"));
    m_body->addWidget(blank);
    auto* empty = new ShakemapMessage(QStringLiteral("explore"), texts.noResult(),
                                      texts.noResultDesc(), this);
    empty->setObjectName(QStringLiteral("emptyMessage"));
    m_body->addWidget(empty);
    m_list = new ShakemapEventList(this);
    connect(m_list, &ShakemapEventList::opened, this, &ShakemapPage::open);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    // The order matters here: rebuild() touches the widgets made above and writes the query's
    // magnitude into the summary, and the first search sends the query, so both come last.
    m_query = shakemapPresetQuery(
        *m_preset, QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), QTimeZone::utc()));
    rebuild();
    startRun(false);
}

// The service is made on first use, so there may be none to dispose.
ShakemapPage::~ShakemapPage() {
    if (m_service) {
        m_service->dispose();
    }
}

QWidget* ShakemapPage::titleArea(const SmStr& texts) {
    auto* bar = new DetailTopBar(texts.menu(), texts.back(), this);
    bar->subtitle()->setText(texts.subtitle());
    connect(bar->addAction(QStringLiteral("tune"), texts.filter(), QStringLiteral("filter")),
            &IconButton::clicked, this, &ShakemapPage::openFilters);
    m_refresh =
        bar->addAction(QStringLiteral("refresh"), texts.refresh(), QStringLiteral("refresh"));
    connect(m_refresh, &IconButton::clicked, this, [this] { startRun(true); });
    return bar;
}

QWidget* ShakemapPage::presetBand(const SmStr& texts) {
    QList<ChipStrip::Chip> chips;
    for (const ShakemapPreset preset : kShakemapPresets) {
        chips.append({shakemapPresetLabel(texts, preset),
                      QStringLiteral("preset:") + QString::fromUtf16(kPresetNames[int(preset)])});
    }
    m_presets = new ChipStrip(chips, ChoiceChip::kHeight + ChipStrip::kScrollBarHeight + 4, this);
    m_presets->setObjectName(QStringLiteral("presets"));
    connect(m_presets, &ChipStrip::picked, this,
            [this](int index) { applyPreset(kShakemapPresets[index]); });
    return m_presets;
}

// Made on the first search and kept, so all later searches of this page go through the same
// service.
ShakemapService& ShakemapPage::service() {
    if (!m_service) {
        m_service = makeShakemapService(m_makeService, m_scope, m_clock);
    }
    return *m_service;
}

// Starts the search without waiting for it. Refresh and retry pass force as true; the first
// search, a preset and the filters pass false.
void ShakemapPage::startRun(bool force) {
    startUnawaited(QStringLiteral("shakemap search"), run(force));
}

QCoro::Task<void> ShakemapPage::run(bool force) {
    // Taking the ticket before the wait makes every earlier run stale, so of several overlapping
    // searches only the last one started may show its reply.
    const RequestTicket ticket = m_requests.start();
    m_loading = true;
    m_failed = false;
    rebuild();
    // Stays empty both when the service returns nothing and when it throws, so the two end in the
    // same failure branch below.
    std::optional<QList<ShakemapEvent>> reply;
    try {
        reply = co_await service().search(m_query, force);
    } catch (const std::exception& error) {
        // A feed record of a shape no reader expects: the search failed like any other.
        qCWarning(lcShakemapPage).noquote()
            << QStringLiteral("ShakeMap search failed: %1").arg(QString::fromUtf8(error.what()));
    }
    // This check must come before any use of a member after the wait, because the page may have
    // been destroyed meanwhile; the ticket is a local of the coroutine and can still be asked. A
    // stale run also leaves m_loading alone, as it now belongs to the newer search.
    if (!ticket.current()) {
        // The page went, or a newer search started and shows its own answer.
        co_return;
    }
    m_loading = false;
    // A failure keeps the events of the last successful search, and rebuild() then goes on showing
    // them if there are any.
    if (!reply) {
        m_failed = true;
    } else {
        m_events = std::move(reply);
        EpicenterRegions& regions = m_scope.read(epicenterRegionsProvider).get();
        // The flag is true when the reply filled the query's limit, so more events may match than
        // were returned: with a limit of 200, 200 events set it and 199 do not.
        m_list->setEvents(
            *m_events, int(m_events->size()) >= m_query.limit,
            [&regions](const ShakemapEvent& event) { return event.placeName(regions); });
    }
    rebuild();
}

// The query is built anew from the current time at each call and replaces whatever the filter
// sheet had set.
void ShakemapPage::applyPreset(ShakemapPreset preset) {
    m_preset = preset;
    m_query = shakemapPresetQuery(
        preset, QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), QTimeZone::utc()));
    rebuild();
    startRun(false);
}

// The sheet starts from the current query. Closing it without applying changes nothing here, since
// only its applied signal leads to applyFilters().
void ShakemapPage::openFilters() {
    auto* sheet = new ShakemapFilterSheet(m_query, this);
    ModalSheet* modal = ModalSheet::open(sheet, *this, SheetHeight::content());
    connect(sheet, &ShakemapFilterSheet::applied, this, [this, modal](const ShakemapQuery& query) {
        modal->accept();
        applyFilters(query);
    });
}

// The query no longer stands for a preset, so the preset is cleared and rebuild() leaves no chip
// selected.
void ShakemapPage::applyFilters(const ShakemapQuery& query) {
    m_query = query;
    m_preset.reset();
    rebuild();
    startRun(false);
}

void ShakemapPage::open(const ShakemapEvent& event) {
    const QString place = event.placeName(m_scope.read(epicenterRegionsProvider).get());
    // The lambda holds its own copies of the event, the place and the factory and does not refer
    // to this page. The scope is held by reference and must outlive it.
    pushGatedPage(*this, m_scope, QStringLiteral("shakeMap"), QStringLiteral("usgsShakeMap"),
                  [&scope = m_scope, event, place, makeService = m_makeService] {
                      return std::make_unique<ShakemapMapPage>(scope, event, place, makeService);
                  });
}

// The count is left out until a first reply has come, and the alert part unless the query asks for
// one. A magnitude of 4.5 gives "M4.5+".
QString ShakemapPage::summaryText() const {
    const SmStr texts = SmStr::of(this);
    QStringList parts;
    if (m_events) {
        parts << texts.countText(m_events->size());
    }
    parts << QStringLiteral("M") + formatting::fixedDecimals(m_query.magnitude, 1) +
                 QStringLiteral("+");
    if (m_query.alert) {
        parts << texts.pagerAlert() + QStringLiteral(" ≥ ") + texts.alertName(*m_query.alert);
    }
    return parts.join(QStringLiteral(" · "));
}

// Refresh is disabled while a search runs, but presets and filters stay usable and simply start a
// newer one.
void ShakemapPage::rebuild() {
    m_presets->setSelected(m_preset ? std::optional<int>(int(*m_preset)) : std::nullopt);
    m_refresh->setEnabled(!m_loading);
    m_summary->setText(summaryText());
    m_summaryRing->setVisible(m_loading);
    ShakemapBody shown = ShakemapBody::list;
    // A failure takes over the main area only when there are no events to show. After a failed
    // first search, retry clears m_failed while m_events is still unset, so the area goes from
    // failed to starting.
    if (m_failed && (!m_events || m_events->isEmpty())) {
        shown = ShakemapBody::failed;
    } else if (!m_events) {
        shown = ShakemapBody::starting;
    } else if (m_events->isEmpty()) {
        // While a new search runs after an empty result, the area is blank, so that "no result" is
        // not claimed for a query still unanswered.
        shown = m_loading ? ShakemapBody::blank : ShakemapBody::empty;
    }
    m_body->setCurrentIndex(int(shown));
}

}  // namespace varnek
