#include "ui/jma_shindo/jma_shindo_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "geo_names/epicenter_regions.h"
#include "map/geodata_providers.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/js_str.h"
#include "theme/app_theme.h"
#include "ui/detail/centred_message.h"
#include "ui/detail/chip_strip.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/detail_top_bar.h"
#include "ui/detail/info_banner.h"
#include "ui/detail/lazy_tile_list.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/segmented_control.h"
#include "ui/jma_shindo/jma_shindo_count_table.h"
#include "ui/jma_shindo/jma_shindo_event_tile.h"
#include "ui/jma_shindo/jma_shindo_filter_sheet.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/pages/gated_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/short_message.h"
#include "ui/widgets/view_theme.h"

Q_LOGGING_CATEGORY(lcJmaShindoPage, "varnek.ui.jma_shindo")

namespace varnek {

namespace {

constexpr JmaShindoPreset kJmaShindoPresets[] = {JmaShindoPreset::week,
                                                 JmaShindoPreset::monthShindo3,
                                                 JmaShindoPreset::yearShindo5,
                                                 JmaShindoPreset::rankByIntensity,
                                                 JmaShindoPreset::rankByMagnitude,
                                                 JmaShindoPreset::shindo7,
                                                 JmaShindoPreset::shindo6weak,
                                                 JmaShindoPreset::m7,
                                                 JmaShindoPreset::yearlyCount};

constexpr const char16_t* kJmaShindoPresetNames[] = {
    u"week",    u"monthShindo3", u"yearShindo5", u"rankByIntensity", u"rankByMagnitude",
    u"shindo7", u"shindo6weak",  u"m7",          u"yearlyCount"};

// The pages of the body, in the order of its stack.
enum class JmaShindoBody { starting, failed, blank, result };

// While no master tells the database's last day, searches end two days before now.
constexpr qint64 kProvisionalLagSeconds = 48 * 3600;
constexpr int kPresetStripHeight = 44;
constexpr int kModeRingSize = 16;
constexpr int kShindoStartRingSize = 36;
constexpr double kSummaryPixels = 11.5;

QString jmaShindoPresetLabel(const JsStr& texts, JmaShindoPreset preset) {
    switch (preset) {
        case JmaShindoPreset::week:
            return texts.pWeek();
        case JmaShindoPreset::monthShindo3:
            return texts.pMonth3();
        case JmaShindoPreset::yearShindo5:
            return texts.pYear5();
        case JmaShindoPreset::rankByIntensity:
            return texts.pRankInt();
        case JmaShindoPreset::rankByMagnitude:
            return texts.pRankMag();
        case JmaShindoPreset::shindo7:
            return texts.p7();
        case JmaShindoPreset::shindo6weak:
            return texts.p6w();
        case JmaShindoPreset::m7:
            return texts.pM7();
        case JmaShindoPreset::yearlyCount:
            break;
    }
    return texts.pYearly();
}

QWidget* verticalScroller(QWidget* content, QWidget* parent) {
    auto* scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroller->setWidget(content);
    return scroller;
}

}  // namespace

JmaShindoPage::JmaShindoPage(ProviderScope& scope, JmaShindoFeedFactory makeFeed, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_makeFeed(std::move(makeFeed)) {
    setObjectName(QStringLiteral("jmaShindoPage"));
    const JsStr texts = JsStr::of(parent != nullptr ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(8);
    column->addWidget(topBar(texts));

    QList<ChipStrip::Chip> chips;
    for (const JmaShindoPreset preset : kJmaShindoPresets) {
        chips.append(
            {jmaShindoPresetLabel(texts, preset),
             QStringLiteral("preset:") + QString::fromUtf16(kJmaShindoPresetNames[int(preset)])});
    }
    m_presets = new ChipStrip(chips, kPresetStripHeight, this);
    m_presets->setObjectName(QStringLiteral("presets"));
    connect(m_presets, &ChipStrip::picked, this,
            [this](int index) { applyPreset(kJmaShindoPresets[index], periodEnd()); });
    column->addWidget(m_presets);
    column->addWidget(modeRow(texts));

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    auto* starting = new QWidget(this);
    starting->setObjectName(QStringLiteral("starting"));
    auto* centre = new QVBoxLayout(starting);
    centre->addWidget(new ProgressRing(m_clock, kShindoStartRingSize, 3, starting), 0,
                      Qt::AlignCenter);
    m_body->addWidget(starting);
    auto* failed = new CentredMessage(QStringLiteral("cloud_off"), texts.loadFailed(),
                                      texts.loadFailedDesc(), texts.retry(), this);
    failed->setObjectName(QStringLiteral("failedMessage"));
    connect(failed, &CentredMessage::acted, this, [this] { startRun(true); });
    m_body->addWidget(failed);
    auto* blank = new QWidget(this);
    blank->setObjectName(QStringLiteral("blank"));
    m_body->addWidget(blank);
    m_resultView = new QWidget(this);
    m_body->addWidget(m_resultView);
    column->addWidget(m_body, 1);

    m_query = jmaShindoPresetQuery(JmaShindoPreset::week, periodEnd());
    startUnawaited(QStringLiteral("jma shindo master"), bootstrap());
    rebuild();
    startRun(false);
}

JmaShindoPage::~JmaShindoPage() {
    if (m_service) {
        m_service->dispose();
    }
}

QWidget* JmaShindoPage::topBar(const JsStr& texts) {
    auto* bar = new DetailTopBar(texts.title(), texts.back(), this);
    m_subtitle = bar->subtitle();
    m_filter = bar->addAction(QStringLiteral("tune"), texts.filter(), QStringLiteral("filter"));
    connect(m_filter, &IconButton::clicked, this, &JmaShindoPage::openFilters);
    m_refresh =
        bar->addAction(QStringLiteral("refresh"), texts.refresh(), QStringLiteral("refresh"));
    connect(m_refresh, &IconButton::clicked, this, [this] { startRun(true); });
    return bar;
}

QWidget* JmaShindoPage::modeRow(const JsStr& texts) {
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(8, 0, 8, 0);
    m_mode = new SegmentedControl({texts.listMode(), texts.countMode()}, area);
    m_mode->setObjectName(QStringLiteral("mode"));
    connect(m_mode, &SegmentedControl::picked, this, [this](int index) { switchMode(index == 1); });
    row->addWidget(m_mode);
    row->addStretch(1);
    m_modeRing = new ProgressRing(m_clock, kModeRingSize, 2, area);
    m_modeRing->setObjectName(QStringLiteral("modeRing"));
    row->addWidget(m_modeRing);
    return area;
}

JmaShindoService& JmaShindoPage::service() {
    if (!m_service) {
        m_service = std::make_unique<JmaShindoService>(
            m_makeFeed ? m_makeFeed() : m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_service;
}

QDateTime JmaShindoPage::periodEnd() const {
    if (m_master) {
        return m_master->lastDate(m_clock);
    }
    return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).addSecs(-kProvisionalLagSeconds);
}

void JmaShindoPage::setQuery(JmaShindoQuery query) {
    m_query = std::move(query);
    ++m_queryVersion;
}

QCoro::Task<void> JmaShindoPage::bootstrap() {
    const AliveGuard alive(this);
    const int startedWith = m_queryVersion;
    std::optional<JmaShindoMaster> master = co_await service().fetchMaster();
    if (!alive) {
        co_return;
    }
    m_master = std::move(master);
    m_masterFailed = !m_master;
    rebuild();
    if (!m_master || m_queryVersion != startedWith || m_preset != JmaShindoPreset::week) {
        co_return;
    }
    const QDateTime end = m_master->lastDate(m_clock);
    if (jmaShindoPresetQuery(JmaShindoPreset::week, end).to != m_query.to) {
        applyPreset(JmaShindoPreset::week, end);
    }
}

void JmaShindoPage::startRun(bool force) {
    startUnawaited(QStringLiteral("jma shindo search"), run(force));
}

QCoro::Task<void> JmaShindoPage::run(bool force) {
    const RequestTicket ticket = m_requests.start();
    m_loading = true;
    m_failed = false;
    rebuild();
    std::optional<JmaShindoSearchResult> reply;
    try {
        reply = m_counts ? co_await service().count(m_query, force)
                         : co_await service().search(m_query, force);
    } catch (const std::exception& error) {
        // A feed record of a shape no reader expects: the search failed like any other.
        qCWarning(lcJmaShindoPage).noquote()
            << QStringLiteral("Shindo search failed: %1").arg(QString::fromUtf8(error.what()));
    }
    if (!ticket.current()) {
        // The page went, or a newer search started and shows its own answer.
        co_return;
    }
    m_failed = !reply;
    m_result = std::move(reply);
    ++m_resultVersion;
    m_loading = false;
    if (m_list != nullptr) {
        m_list->setRefreshing(false);
    }
    rebuild();
}

void JmaShindoPage::applyPreset(JmaShindoPreset preset, const QDateTime& end) {
    m_preset = preset;
    setQuery(jmaShindoPresetQuery(preset, end));
    m_counts = preset == JmaShindoPreset::yearlyCount;
    startRun(false);
}

void JmaShindoPage::switchMode(bool counts) {
    if (counts == m_counts) {
        return;
    }
    m_counts = counts;
    if (!counts && m_preset == JmaShindoPreset::yearlyCount) {
        m_preset.reset();
    }
    startRun(false);
}

void JmaShindoPage::openFilters() {
    if (!m_master) {
        showShortMessage(*this, JsStr::of(this).masterFailed());
        startUnawaited(QStringLiteral("jma shindo master again"), reloadMaster());
        return;
    }
    auto* sheet = new JmaShindoFilterSheet(*m_master, m_query, m_counts, m_clock, this);
    ModalSheet* modal = ModalSheet::open(sheet, *this, SheetHeight::draggable(0.92, 0.5, 0.95));
    connect(sheet, &JmaShindoFilterSheet::searched, this,
            [this, modal](bool counts, const JmaShindoQuery& query) {
                modal->accept();
                setQuery(query);
                m_counts = counts;
                m_preset.reset();
                startRun(false);
            });
}

QCoro::Task<void> JmaShindoPage::reloadMaster() {
    const AliveGuard alive(this);
    std::optional<JmaShindoMaster> master = co_await service().fetchMaster(true);
    if (!alive || !master) {
        co_return;
    }
    m_master = std::move(master);
    m_masterFailed = false;
    rebuild();
}

void JmaShindoPage::openEvent(const JmaShindoEvent& event) {
    pushGatedPage(*this, m_scope, QStringLiteral("jmaIntensity"), QStringLiteral("jmaShindo"),
                  [&scope = m_scope, makeFeed = m_makeFeed, event] {
                      return std::make_unique<JmaShindoMapPage>(scope, event, makeFeed);
                  });
}

void JmaShindoPage::rebuild() {
    const JsStr texts = JsStr::of(this);
    m_subtitle->setText(texts.subtitleRange(m_master ? m_master->periodEnd : QStringLiteral("…")));
    m_filter->setIcon(m_masterFailed ? QStringLiteral("filter_alt_off") : QStringLiteral("tune"));
    m_refresh->setEnabled(!m_loading);
    m_presets->setSelected(m_preset ? std::optional<int>(int(*m_preset)) : std::nullopt);
    m_mode->setSelected(m_counts ? 1 : 0);
    m_modeRing->setVisible(m_loading);
    JmaShindoBody shown = JmaShindoBody::result;
    if (m_loading && !m_result) {
        shown = JmaShindoBody::starting;
    } else if (m_failed) {
        shown = JmaShindoBody::failed;
    } else if (!m_result) {
        shown = JmaShindoBody::blank;
    } else {
        buildResultBody();
    }
    m_body->setCurrentIndex(int(shown));
}

QWidget* JmaShindoPage::headerLines() const {
    const JsStr texts = JsStr::of(this);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("headerLines"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!m_result->summary.isEmpty()) {
        QLabel* summary = detailText(m_result->summary.join(QLatin1Char('\n')),
                                     viewTheme(*this)->colors.onSurfaceVariant, kSummaryPixels,
                                     header, false, true);
        summary->setObjectName(QStringLiteral("summary"));
        column->addWidget(summary);
    }
    if (m_result->truncated) {
        auto* banner = new InfoBanner(texts.truncated(), header);
        banner->setObjectName(QStringLiteral("truncated"));
        column->addWidget(banner);
    }
    return header;
}

void JmaShindoPage::buildResultBody() {
    const std::pair<int, bool> wanted{m_resultVersion, m_counts};
    if (m_builtFor == wanted) {
        return;
    }
    m_builtFor = wanted;
    const JsStr texts = JsStr::of(this);
    QWidget* view = nullptr;
    m_list = nullptr;
    if (m_result->error) {
        view = new CentredMessage(QStringLiteral("error"), texts.loadFailed(), *m_result->error,
                                  std::nullopt, this);
        view->setObjectName(QStringLiteral("errorMessage"));
    } else if (m_counts && !m_result->counts.isEmpty()) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(LazyTileList::kPadding, LazyTileList::kPadding,
                                   LazyTileList::kPadding, LazyTileList::kPadding);
        column->setSpacing(LazyTileList::kSpacing);
        column->addWidget(headerLines());
        column->addWidget(new JmaShindoCountTable(m_result->counts, texts, content));
        QLabel* note = detailText(texts.cOldNote(), viewTheme(*this)->colors.onSurfaceVariant, 11,
                                  content, false, true);
        note->setObjectName(QStringLiteral("oldScaleNote"));
        column->addWidget(note);
        column->addStretch(1);
        view = verticalScroller(content, this);
        view->setObjectName(QStringLiteral("counts"));
    } else if (!m_counts && !m_result->events.isEmpty()) {
        m_list = new LazyTileList(m_clock, JmaShindoEventTile::kHeight, this);
        m_list->setObjectName(QStringLiteral("eventList"));
        connect(m_list, &LazyTileList::refreshRequested, this, [this] { startRun(true); });
        const bool ranked =
            m_query.sort == JmaShindoSort::maxIntensity || m_query.sort == JmaShindoSort::magnitude;
        EpicenterRegions& regions = m_scope.read(epicenterRegionsProvider).get();
        // The list keeps its own events: it may still lay tiles out while hidden behind a
        // later failure that cleared the result.
        const QList<JmaShindoEvent> events = m_result->events;
        m_list->setContent(
            headerLines(), int(events.size()),
            [this, events, ranked, texts, &regions](int row, QWidget* parent) -> QWidget* {
                const JmaShindoEvent& event = events.at(row);
                auto* tile = new JmaShindoEventTile(
                    event, event.placeName(regions),
                    ranked ? std::optional<int>(row + 1) : std::nullopt, texts, parent);
                connect(tile, &JmaShindoEventTile::clicked, this,
                        [this, event] { openEvent(event); });
                return tile;
            });
        view = m_list;
    } else {
        auto* content = new QWidget(this);
        auto* column = new QVBoxLayout(content);
        column->addWidget(headerLines());
        auto* empty = new CentredMessage(QStringLiteral("explore"), texts.noResult(),
                                         texts.noResultDesc(), std::nullopt, content);
        empty->setObjectName(QStringLiteral("emptyMessage"));
        column->addWidget(empty, 1, Qt::AlignCenter);
        view = content;
    }
    m_body->removeWidget(m_resultView);
    m_resultView->deleteLater();
    m_resultView = view;
    m_body->addWidget(view);
}

}  // namespace varnek
