/*
 * Runs the catalogue page from a few fields: load() and chooseScope() change m_loading, m_failed,
 * m_worldwide and m_events, and render() derives from them what the body shows. Loads begin in the
 * constructor, on a scope change, on refresh, on retry and on a pull of the list, and all of them
 * go through load(). They may overlap, so each takes a ticket and writes its result only while
 * that ticket is current. render() replaces the body only when the outcome differs from what was
 * last built.
 */
#include "ui/cenc/cenc_intensity_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "state/clock_provider.h"
#include "state/sources/cenc_providers.h"
#include "ui/cenc/cenc_event_tile.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/cenc/cenc_texts.h"
#include "ui/detail/centred_message.h"
#include "ui/detail/detail_top_bar.h"
#include "ui/detail/pull_refresh_list.h"
#include "ui/detail/segmented_control.h"
#include "ui/language/view_language.h"
#include "ui/pages/gated_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"

namespace varnek {

namespace {

constexpr int kScopeSpinnerSize = 16;

}  // namespace

CencIntensityPage::CencIntensityPage(ProviderScope& scope, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_regions(scope.read(epicenterRegionsProvider).get()),
      m_clock(scope.read(clockProvider).get()) {
    setObjectName(QStringLiteral("cencIntensityPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar());
    column->addWidget(scopeRow());
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);
    // The bars and m_body must exist by now, since render() uses them unchecked. m_loading starts
    // true, so this builds the spinner, and the render() inside the first load finds the same
    // state and leaves it.
    render();
    startLoad(false);
}

QWidget* CencIntensityPage::topBar() {
    const TextLanguage language = viewLanguage(*this);
    auto* bar = new DetailTopBar(cenc_texts::kTitle.in(language).toString(),
                                 cenc_texts::kBack.in(language).toString(), this);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->subtitle()->setText(cenc_texts::kSubtitle.in(language).toString());
    m_refresh =
        bar->addAction(QStringLiteral("refresh"), cenc_texts::kRefresh.in(language).toString(),
                       QStringLiteral("refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { startLoad(true); });
    return bar;
}

QWidget* CencIntensityPage::scopeRow() {
    const TextLanguage language = viewLanguage(*this);
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 4, 16, 8);
    m_scopes = new SegmentedControl({cenc_texts::kChina.in(language).toString(),
                                     cenc_texts::kWorldwide.in(language).toString()},
                                    row);
    m_scopes->setObjectName(QStringLiteral("scopes"));
    connect(m_scopes, &SegmentedControl::picked, this,
            [this](int index) { chooseScope(index == 1); });
    line->addWidget(m_scopes);
    line->addStretch(1);
    m_spinner = new ProgressRing(m_clock, kScopeSpinnerSize, 2, row);
    m_spinner->setObjectName(QStringLiteral("scopeSpinner"));
    line->addWidget(m_spinner);
    return row;
}

// Lets the constructor and the signal handlers, which cannot await, start the coroutine. force is
// true for refresh and retry, false for the first load and a change of scope.
void CencIntensityPage::startLoad(bool force) {
    startUnawaited(QStringLiteral("CENC catalogue"), load(force));
}

QCoro::Task<void> CencIntensityPage::load(bool force) {
    const RequestTicket ticket = m_loads.start();
    m_loading = true;
    m_failed = false;
    render();
    // Read at every load: another account brings another service.
    const std::shared_ptr<CencService> service = m_scope.read(cencServiceProvider).service();
    try {
        QList<CencEvent> events = co_await service->fetchCatalog(force, m_worldwide);
        // A newer load has begun and m_loading and m_events now belong to it. If China is still
        // loading when worldwide is picked, the China reply ends here.
        if (!ticket.current()) {
            co_return;
        }
        m_events = std::move(events);
        m_loading = false;
    } catch (const std::exception&) {
        // Every failure reads the same: the message says what the user can do.
        if (!ticket.current()) {
            co_return;
        }
        m_loading = false;
        // m_events is kept: the failure message covers an older list, and a retry, which resets
        // m_failed, brings that list back while it loads.
        m_failed = true;
    }
    render();
}

void CencIntensityPage::chooseScope(bool worldwide) {
    if (worldwide == m_worldwide) {
        return;
    }
    m_worldwide = worldwide;
    // Emptied before the load so that render() picks the spinner; otherwise the old scope's tiles
    // would stand under the new scope's name until the reply.
    m_events.clear();
    startLoad(false);
}

void CencIntensityPage::render() {
    m_refresh->setEnabled(!m_loading);
    m_scopes->setSelected(m_worldwide ? 1 : 0);
    m_spinner->setVisible(m_loading);
    // The order of the cases matters. A refresh with events held skips the spinner and keeps the
    // list, while a failed one shows the failure even though events are held.
    if (m_loading && m_events.isEmpty()) {
        m_shown = Shown::spinner;
    } else if (m_failed) {
        m_shown = Shown::failure;
    } else if (m_events.isEmpty()) {
        m_shown = Shown::empty;
    } else {
        m_shown = Shown::list;
    }
    // For a list the events count too: a refresh that returns equal events keeps the widgets and
    // their scroll position, while changed events rebuild the tiles.
    if (m_built == m_shown && (m_shown != Shown::list || m_builtEvents == m_events)) {
        return;
    }
    m_built = m_shown;
    m_builtEvents = m_events;
    delete m_bodyContent;
    const TextLanguage language = viewLanguage(*this);
    switch (m_shown) {
        case Shown::spinner: {
            m_bodyContent = new QWidget(m_body);
            auto* centre = new QVBoxLayout(m_bodyContent);
            centre->addWidget(new ProgressRing(m_clock, 32, 3, m_bodyContent), 0, Qt::AlignCenter);
            break;
        }
        case Shown::failure: {
            auto* message = new CentredMessage(
                QStringLiteral("cloud_off"), cenc_texts::kFailureTitle.in(language).toString(),
                cenc_texts::kFailureDetail.in(language).toString().arg(cenc_texts::kCencDomain),
                cenc_texts::kRetry.in(language).toString(), m_body);
            connect(message, &CentredMessage::acted, this, [this] { startLoad(true); });
            m_bodyContent = message;
            break;
        }
        case Shown::empty:
            m_bodyContent = new CentredMessage(
                QStringLiteral("travel_explore"), cenc_texts::kEmptyTitle.in(language).toString(),
                cenc_texts::kEmptyDetail.in(language).toString(), std::nullopt, m_body);
            break;
        case Shown::list:
            m_bodyContent = listOfTiles();
            break;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    // Without an alignment the list fills the body; AlignVCenter keeps the other contents at their
    // own height in the middle.
    layout->addWidget(m_bodyContent, 1,
                      m_shown == Shown::list ? Qt::Alignment() : Qt::AlignVCenter);
}

QWidget* CencIntensityPage::listOfTiles() {
    auto* list = new PullRefreshList(m_clock, m_body);
    list->setObjectName(QStringLiteral("pullList"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list, &PullRefreshList::refreshRequested, this, [this, list] {
        // Page and list are parameters because a coroutine copies those into its frame, whereas
        // captures would die with the temporary lambda. render() may delete the list during the
        // load, hence the QPointer; when equal events keep it, its refreshing state has to be
        // ended here.
        startUnawaited(
            QStringLiteral("CENC catalogue pull"),
            [](CencIntensityPage* page, QPointer<PullRefreshList> pulled) -> QCoro::Task<void> {
                co_await page->load(true);
                if (pulled) {
                    pulled->setRefreshing(false);
                }
            }(this, list));
    });
    auto* tiles = new QWidget(list);
    auto* column = new QVBoxLayout(tiles);
    column->setContentsMargins(12, 0, 12, 24);
    column->setSpacing(10);
    for (const CencEvent& event : m_events) {
        auto* tile = new CencEventTile(event, m_regions, tiles);
        // The event is captured as a copy: a reference would point into m_events, which a later
        // load replaces even when equal events leave these tiles standing.
        connect(tile, &QAbstractButton::clicked, this, [this, event] { openEvent(event); });
        column->addWidget(tile);
    }
    column->addStretch(1);
    list->setWidget(tiles);
    return list;
}

void CencIntensityPage::openEvent(const CencEvent& event) {
    // The factory captures the scope itself and a copy of the event, not this, so it does not rely
    // on the page's lifetime.
    pushGatedPage(*this, m_scope, QStringLiteral("cencIntensity"), QStringLiteral("cencList"),
                  [&scope = m_scope, event] { return makeCencIntensityMapPage(scope, event); });
}

}  // namespace varnek
