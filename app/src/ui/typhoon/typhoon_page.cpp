/*
 * Runs the typhoon page: it loads the list, one track and the weather overlay, and shows them on a
 * map with floating panels. All parts read one view state, m_state; an action changes it and then
 * calls rebuild, which refreshes the panels, the map layers and the layout, or showFrame, which
 * refreshes just the overlay and its playback panel. Loading the list ends by opening a track, and
 * loading a track ends by fitting the map to it. Loads are coroutines that take a ticket first and
 * check it after each await, so a reply that has been overtaken changes nothing.
 */
#include "ui/typhoon/typhoon_page.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "hazard/typhoon_style.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/basemap/upstream_basemap.h"
#include "map/tiles/tile_client_provider.h"
#include "services/products/typhoon/typhoon_service.h"
#include "services/products/weather/weather_overlay_service.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/detail/detail_top_bar.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/round_button.h"
#include "ui/detail/thin_progress_bar.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_details_sheet.h"
#include "ui/typhoon/typhoon_history_sheet.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "ui/typhoon/typhoon_map_layers.h"
#include "ui/typhoon/typhoon_playback_panel.h"
#include "ui/typhoon/typhoon_point_panel.h"
#include "ui/typhoon/typhoon_top_bar.h"
#include "ui/typhoon/typhoon_weather_layers.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/layout_items.h"

namespace varnek {
namespace {

// Margins in the order left, top, right, bottom. The large top and bottom values keep a fitted
// track out from under the top bar and the bottom panels.
const QMarginsF kFitPadding(36, 120, 36, 280);
const QString kTrackAttribution = QStringLiteral("浙江省水利厅 台风网");
constexpr int kButtonGap = 8;
constexpr int kTopBarRightGap = 64;
constexpr int kPanelGap = 8;

// Used both as the selector for the cloud listener and as the gate in loadList, so the two agree
// on when tracks may be loaded.
bool tracksAllowed(const CloudState& cloud) {
    return cloud.policy.source(QLatin1String(TyphoonPage::kTracksSource));
}

TyphoonLayerValues layerValues(const TyphoonViewState& state) {
    return TyphoonLayerValues{.typhoon = state.typhoon,
                              .kind = state.overlayKind,
                              .satSource = state.satSource,
                              .product = state.himawariProduct,
                              .radarSource = state.radarSource,
                              .opacity = state.overlayOpacity,
                              .showForecasts = state.showForecasts,
                              .showWindRadii = state.showWindRadii,
                              .showPoints = state.showPoints,
                              .showLandfalls = state.showLandfalls,
                              .hiddenAgencies = state.hiddenAgencies};
}

// The frame call of the overlay chosen.
QCoro::Task<std::optional<WxFrames>> overlayFrames(WeatherOverlayService& frames,
                                                   const TyphoonViewState& state, bool force) {
    // Any kind but satellite goes on to the radar switch, none included, so the caller has to
    // settle that an overlay is chosen before calling.
    if (state.overlayKind == WxKind::satellite) {
        return state.satSource == WxSatSource::himawari
                   ? frames.himawari(state.himawariProduct, force)
                   : frames.zjCloud(force);
    }
    switch (state.radarSource) {
        case WxRadarSource::jmaNowcast:
            return frames.jmaNowcast(force);
        case WxRadarSource::rainViewer:
            return frames.rainViewer(force);
        case WxRadarSource::zjComposite:
            // Leaves the switch for the return below, which also serves a value outside the
            // enumerators.
            break;
    }
    return frames.zjRadar(force);
}

}  // namespace

// Builds the widgets, connects them, then shows the empty state and starts the first load. The
// scene and the controller come first because the map, the basemap and the weather layers are
// handed references to them.
TyphoonPage::TyphoonPage(ProviderScope& scope, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_scene(std::make_unique<MapScene>()),
      m_controller(std::make_unique<MapController>(MapCamera(kFirstCentre, kFirstZoom, QSizeF()),
                                                   kMinZoom, kMaxZoom)) {
    setObjectName(QStringLiteral("typhoonPage"));
    const TyStr tr = texts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The body has no Qt layout. The map fills it and the other children float above, placed by
    // layOut.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("typhoonBody"));
    column->addWidget(m_body, 1);
    m_scene->setBackground(QColor(0xE0, 0xE0, 0xE0));
    MapWidgetOptions options;
    options.gestures.doubleTapZoom = true;
    m_map = new MapWidget(*m_scene, *m_controller, m_clock, options, m_body);
    m_basemap = std::make_unique<UpstreamBasemap>(scope, *m_scene, *m_controller, *m_map, kMaxZoom,
                                                  kMinZoom);
    // The tile client is passed as a function, so the provider is read when the function is called
    // and not while the page is being built.
    m_weatherLayers = std::make_unique<TyphoonWeatherLayers>(
        [&scope]() -> TileClient& { return scope.read(tileClientProvider); }, *m_scene,
        *m_controller);
    connect(m_map, &MapWidget::ready, this, &TyphoonPage::onMapReady);
    connect(m_map, &MapWidget::tapped, this,
            [this](QPointF, const LatLng& position) { onMapTap(position); });

    m_topBar = new TyphoonTopBar(m_body);
    connect(m_topBar, &TyphoonTopBar::chipTapped, this,
            [this](const TyphoonBrief& brief) { open(brief, false); });

    m_layersButton = new RoundButton(QStringLiteral("layers"), tr.layers(), m_body);
    m_layersButton->setObjectName(QStringLiteral("typhoonLayers"));
    connect(m_layersButton, &QAbstractButton::clicked, this, &TyphoonPage::openLayers);
    m_fitButton = new RoundButton(QStringLiteral("my_location"), tr.fit(), m_body);
    m_fitButton->setObjectName(QStringLiteral("typhoonFit"));
    connect(m_fitButton, &QAbstractButton::clicked, this, &TyphoonPage::fit);
    m_detailsButton = new RoundButton(QStringLiteral("list"), tr.details(), m_body);
    m_detailsButton->setObjectName(QStringLiteral("typhoonDetails"));
    connect(m_detailsButton, &QAbstractButton::clicked, this, &TyphoonPage::openDetails);

    m_attributionButton =
        new IconButton(QStringLiteral("info_outline"), QStringLiteral("©"), m_body);
    m_attributionButton->setObjectName(QStringLiteral("typhoonAttribution"));
    connect(m_attributionButton, &QAbstractButton::clicked, this, &TyphoonPage::showAttribution);

    m_pointPanel = new TyphoonPointPanel(m_body);
    connect(m_pointPanel, &TyphoonPointPanel::retryTapped, this, &TyphoonPage::retry);
    connect(m_pointPanel, &TyphoonPointPanel::stepTapped, this, &TyphoonPage::step);

    m_playbackPanel = new TyphoonPlaybackPanel(m_clock, m_body);
    m_playbackPanel->setObjectName(QStringLiteral("typhoonPlayback"));
    connect(m_playbackPanel, &TyphoonPlaybackPanel::playTapped, this, &TyphoonPage::togglePlay);
    connect(m_playbackPanel, &TyphoonPlaybackPanel::frameChosen, this, &TyphoonPage::chooseFrame);
    // A retry passes force, unlike the loads started by changing a setting on the layer sheet.
    connect(m_playbackPanel, &TyphoonPlaybackPanel::retryTapped, this,
            [this] { loadOverlay(true); });

    m_progress = new ThinProgressBar(m_clock, m_body);

    // With no layout in the body, these filters are how the page learns that the body was resized
    // or that a panel wants another size.
    m_body->installEventFilter(this);
    m_topBar->installEventFilter(this);
    m_pointPanel->installEventFilter(this);
    m_playbackPanel->installEventFilter(this);
    scope.listenSelect(cloudProvider, this, tracksAllowed, [this](bool on) { onTracksSource(on); });
    // A paused feature or source takes the overlay off the map at once; the panel stays.
    scope.listen(cloudProvider, this, [this](const auto&) { showFrame(); });
    // rebuild touches the panels, the buttons and the progress bar, so it can run only after they
    // have all been created.
    rebuild();
    loadInitial(false);
}

// The order matters. The weather layers and the basemap were given references to the scene and the
// controller, the basemap also to the map, so both go while those still exist.
TyphoonPage::~TyphoonPage() {
    stopPlay();
    m_weatherLayers.reset();
    // The map's widgets read the scene and the controller until they go.
    m_basemap.reset();
    // Deleted by hand because QWidget would delete its children in its own destructor, which runs
    // after this class's members, the scene and the controller among them, are gone.
    delete m_body;
}

TyStr TyphoonPage::texts() const {
    return TyStr::of(this);
}

QWidget* TyphoonPage::buildAppBar() {
    const TyStr tr = texts();
    auto* bar = new DetailTopBar(tr.menu(), tr.close(), this);
    bar->setContentsMargins(8, 6, 8, 6);
    bar->subtitle()->setText(tr.subtitle());
    IconButton* history =
        bar->addAction(QStringLiteral("history"), tr.history(), QStringLiteral("typhoonHistory"));
    connect(history, &QAbstractButton::clicked, this, &TyphoonPage::openHistory);
    m_refreshButton =
        bar->addAction(QStringLiteral("refresh"), tr.refresh(), QStringLiteral("typhoonRefresh"));
    connect(m_refreshButton, &QAbstractButton::clicked, this, &TyphoonPage::refresh);
    return bar;
}

// Made on first use and reused by later calls. The catalog feed is read from the account provider
// just that once.
TyphoonService& TyphoonPage::service() {
    if (!m_service) {
        m_service =
            std::make_unique<TyphoonService>(m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_service;
}

WeatherOverlayService& TyphoonPage::overlayService() {
    if (!m_overlayService) {
        m_overlayService = std::make_unique<WeatherOverlayService>(
            m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_overlayService;
}

void TyphoonPage::loadInitial(bool force) {
    startUnawaited(QStringLiteral("typhoon list"), loadList(force));
}

// The brief is taken by value and moved into the coroutine, which goes on after the caller's
// object may have gone.
void TyphoonPage::open(TyphoonBrief brief, bool force) {
    startUnawaited(QStringLiteral("typhoon track"), loadTrack(std::move(brief), force));
}

// Fetches the active typhoons and opens the first. With none active it falls back to this year's
// list, then to last year's, and opens the last entry. A missing result means the fetch failed,
// while an empty list is a valid answer that leads to the next step.
QCoro::Task<void> TyphoonPage::loadList(bool force) {
    // A source that is switched off is not a failure: the loading flag is cleared and no error is
    // set.
    if (!tracksAllowed(*m_scope.watch(cloudProvider))) {
        m_state.loadingList = false;
        rebuild();
        co_return;
    }
    // A ticket stops being current once a newer load starts or the requests are voided.
    const RequestTicket ticket = m_listRequests.start();
    m_state.loadingList = true;
    m_state.listFailed = false;
    // Shows the progress bar and disables the refresh button before the first wait.
    rebuild();
    TyphoonService& typhoons = service();
    std::optional<QList<TyphoonBrief>> active = co_await typhoons.fetchActive(force);
    // An overtaken run leaves the loading flag alone, since the flag now belongs to whoever
    // overtook it.
    if (!ticket.current()) {
        co_return;
    }
    if (!active) {
        m_state.loadingList = false;
        m_state.listFailed = true;
        rebuild();
        co_return;
    }
    if (!active->isEmpty()) {
        m_state.briefs = *active;
        m_state.noActive = false;
        m_state.loadingList = false;
        // No rebuild is needed here: a QCoro task starts at once, and loadTrack rebuilds before
        // its first await.
        open(active->first(), force);
        co_return;
    }
    // The year comes from the page's clock, in local time.
    const int year = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).date().year();
    std::optional<QList<TyphoonBrief>> recent = co_await typhoons.fetchYear(year, force);
    if (!ticket.current()) {
        co_return;
    }
    // Early in a year its list may still be empty. In January 2025, say, an empty 2025 list leads
    // to one more request, for 2024. The search goes back no further, and if this second request
    // fails, the failure is reported below.
    if (recent && recent->isEmpty()) {
        recent = co_await typhoons.fetchYear(year - 1, force);
        if (!ticket.current()) {
            co_return;
        }
    }
    m_state.loadingList = false;
    if (!recent) {
        m_state.listFailed = true;
        rebuild();
        co_return;
    }
    // The chips in the top bar stand for active typhoons, so the list is emptied although a past
    // typhoon is about to be opened.
    m_state.briefs.clear();
    m_state.noActive = true;
    if (recent->isEmpty()) {
        rebuild();
        co_return;
    }
    open(recent->last(), force);
}

// Selects the typhoon and drops the old track at once, so the previous one is not shown under the
// new selection while the reply is awaited.
QCoro::Task<void> TyphoonPage::loadTrack(TyphoonBrief brief, bool force) {
    const RequestTicket ticket = m_trackRequests.start();
    // The id is copied out before the brief is moved into the state.
    const QString id = brief.id;
    m_state.selected = std::move(brief);
    m_state.typhoon.reset();
    m_state.loadingTrack = true;
    m_state.trackFailed = false;
    rebuild();
    std::optional<Typhoon> track = co_await service().fetchTyphoon(id, force);
    if (!ticket.current()) {
        co_return;
    }
    m_state.loadingTrack = false;
    m_state.trackFailed = !track;
    // Starts at the last point, index 39 for a track of 40. The size has to be read before the
    // track is moved into the state on the next line.
    m_state.pointIndex = track ? track->points.size() - 1 : 0;
    m_state.typhoon = std::move(track);
    rebuild();
    if (m_state.typhoon) {
        // Comes after the state is set, because fit takes the points from there.
        fit();
    }
}

// Brings the whole track into view. If the map is not ready yet, the wish is noted and onMapReady
// carries it out.
void TyphoonPage::fit() {
    if (!m_state.typhoon) {
        return;
    }
    if (!m_mapReady) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    const QList<TyphoonPoint>& points = m_state.typhoon->points;
    // One point gives a box without extent, from which no zoom can be worked out, so a fixed zoom
    // is used.
    if (points.size() == 1) {
        m_controller->move(points.front().position, kOnePointZoom);
        return;
    }
    // The box starts inside out so that the first point sets all four edges. A point at 20 north,
    // 125 east turns south from 90 and north from -90 into 20, and both longitudes into 125; later
    // points only widen it.
    LatLngBounds box{90.0, 180.0, -90.0, -180.0};
    for (const TyphoonPoint& point : points) {
        box.south = std::min(box.south, point.position.latitude);
        box.north = std::max(box.north, point.position.latitude);
        box.west = std::min(box.west, point.position.longitude);
        box.east = std::max(box.east, point.position.longitude);
    }
    m_controller->fitBounds(box, MapFitOptions{kFitPadding, 0.0, kFitMaxZoom, false});
}

void TyphoonPage::refresh() {
    loadInitial(true);
    // An overlay that is switched off is not fetched; choosing a kind on the layer sheet loads it.
    if (m_state.overlayKind != WxKind::none) {
        loadOverlay(true);
    }
}

// Repeats the step that failed. A failed list comes first, even when a typhoon is still selected
// from before; otherwise the selected track is fetched again, and with nothing selected the list
// is.
void TyphoonPage::retry() {
    if (!m_state.listFailed && m_state.selected) {
        open(*m_state.selected, true);
    } else {
        loadInitial(true);
    }
}

void TyphoonPage::step(int delta) {
    if (!m_state.typhoon) {
        return;
    }
    const qsizetype last = m_state.typhoon->points.size() - 1;
    // Stepping past either end stays on the end point. With 40 points, a step of 1 from index 39
    // gives 39 again, and the test below then saves a rebuild.
    const qsizetype next = std::clamp<qsizetype>(m_state.pointIndex + delta, 0, last);
    if (next != m_state.pointIndex) {
        m_state.pointIndex = next;
        rebuild();
    }
}

void TyphoonPage::onMapReady() {
    m_mapReady = true;
    if (m_fitPending) {
        fit();
    }
}

void TyphoonPage::onMapTap(const LatLng& position) {
    if (!m_state.typhoon) {
        return;
    }
    // The radius in degrees shrinks as the zoom grows, so the reach of a tap on the screen stays
    // about the same. A tap with no point in reach leaves the choice as it is.
    const double radius = typhoon_map_layers::pickRadiusDegrees(m_controller->camera().zoom());
    const std::optional<qsizetype> picked =
        typhoon_style::nearestTyphoonPoint(m_state.typhoon->points, position, radius);
    if (picked && *picked != m_state.pointIndex) {
        m_state.pointIndex = *picked;
        rebuild();
    }
}

void TyphoonPage::onTracksSource(bool on) {
    if (on) {
        loadInitial(false);
        return;
    }
    // Voiding the tickets keeps a reply still on its way from refilling the state cleared below.
    // The voided loads return without resetting their loading flags, so that is done here too.
    m_listRequests.voidAll();
    m_trackRequests.voidAll();
    m_state.briefs.clear();
    m_state.selected.reset();
    m_state.typhoon.reset();
    m_state.loadingList = false;
    m_state.loadingTrack = false;
    rebuild();
}

// Shows the landfall's address, time and description, leaving out whatever is missing. open
// returns at once, so the dialog lives on the heap and deletes itself when closed.
void TyphoonPage::showLandingInfo(const TyphoonLanding& landing) {
    const TyStr tr = texts();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("typhoonLanding"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr.landing());
    auto* column = new QVBoxLayout(dialog);
    auto addLine = [&](const QString& line) {
        auto* label = new QLabel(line, dialog);
        // Plain text shows the received words as they are; QLabel would otherwise render text that
        // looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    };
    if (!landing.address.isEmpty()) {
        addLine(landing.address);
    }
    if (landing.time) {
        addLine(typhoon::formatBeijing(*landing.time, true) + u' ' + tr.timeZoneNote());
    }
    if (!landing.info.isEmpty()) {
        column->addSpacing(8);
        addLine(landing.info);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(tr.close(), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->open();
}

// The track's source is listed whether or not a typhoon is loaded; the overlay's follows while an
// overlay is chosen and its name is known.
QStringList TyphoonPage::attributions() const {
    QStringList sources{QStringLiteral("© ") + kTrackAttribution};
    if (m_state.overlayKind != WxKind::none && !m_state.attribution.isEmpty()) {
        sources.append(QStringLiteral("© ") + m_state.attribution);
    }
    return sources;
}

void TyphoonPage::showAttribution() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("typhoonAttributions"));
    for (const QString& source : attributions()) {
        // Entries are disabled because the menu is there to be read, not to start anything.
        menu->addAction(source)->setEnabled(false);
    }
    // The button sits at the bottom edge of the body, so the menu is placed with its lower edge at
    // the button's top.
    menu->popup(m_attributionButton->mapToGlobal(QPoint(0, 0)) -
                QPoint(0, menu->sizeHint().height()));
}

// The full refresh, to be called after any change to the state that touches more than the
// overlay's frame. It changes no state itself, so calling it once too often costs only time.
void TyphoonPage::rebuild() {
    const TyStr tr = texts();
    m_topBar->rebuild(m_state, tr);
    m_pointPanel->rebuild(m_state, tr);
    const bool hasTrack = m_state.typhoon.has_value();
    m_fitButton->setEnabled(hasTrack);
    m_detailsButton->setEnabled(hasTrack);
    m_refreshButton->setEnabled(!m_state.busy());
    m_progress->setVisible(m_state.busy());
    const QString name =
        hasTrack && !m_state.typhoon->name.isEmpty() ? m_state.typhoon->name : tr.unnamed();
    m_scene->setLayers(MapSlot::DetailProduct,
                       typhoon_map_layers::build(
                           m_state, name, [this](const TyphoonLanding& l) { showLandingInfo(l); }));
    // Must come before layOut, which gives the playback panel a place only if it is not hidden,
    // and showFrame is what shows or hides it.
    showFrame();
    layOut();
}

// The light refresh, used for playback ticks: the track layers and the layout are left alone. The
// policy is read anew on each call, which is how a paused source takes effect when the cloud
// listener calls this.
void TyphoonPage::showFrame() {
    const CloudPolicy& policy = m_scope.watch(cloudProvider)->policy;
    m_weatherLayers->apply(typhoon_weather_overlay::overlayLayers(m_state, policy));
    const bool overlayOn = m_state.overlayKind != WxKind::none;
    if (overlayOn) {
        m_playbackPanel->rebuild(m_state, texts(), m_clock.nowMs());
    }
    m_playbackPanel->setVisible(overlayOn);
}

void TyphoonPage::loadOverlay(bool force) {
    // Playback stops before its frames are replaced or dropped. Both ways on from here rebuild, so
    // the panel shows the stop.
    stopPlay();
    const std::optional<QString> source = typhoon_weather_overlay::weatherSource(m_state);
    if (!source) {
        m_state.frames.reset();
        m_state.framesSource.reset();
        m_state.overlayLoading = false;
        m_state.overlayFailed = false;
        rebuild();
        return;
    }
    startUnawaited(QStringLiteral("typhoon weather overlay"), fetchOverlay(*source, force));
}

// Loads the frames of the chosen overlay. The source is passed by value and stored with the
// frames, so the state tells which source they came from even after the choice has changed.
QCoro::Task<void> TyphoonPage::fetchOverlay(QString source, bool force) {
    const RequestTicket ticket = m_overlayRequests.start();
    m_state.overlayLoading = true;
    m_state.overlayFailed = false;
    rebuild();
    // overlayFrames is a plain function, not a coroutine: it picks the call from the state right
    // away, so a choice changed during the wait does not alter which request was made.
    std::optional<WxFrames> reply = co_await overlayFrames(overlayService(), m_state, force);
    if (!ticket.current()) {
        co_return;
    }
    m_state.overlayLoading = false;
    m_state.overlayFailed = !reply;
    if (reply) {
        // Starts at the last frame, index 11 of 12. The size is read before the frames are moved
        // out on the next line.
        m_state.frameIndex = reply->frames.size() - 1;
        m_state.frames = std::move(reply->frames);
        m_state.framesSource = source;
        m_state.attribution = reply->attribution;
    } else {
        // A failure also drops the earlier frames and their attribution, so the map does not go on
        // showing them after the failed load.
        m_state.frames.reset();
        m_state.framesSource.reset();
        m_state.attribution.clear();
        m_state.frameIndex = 0;
    }
    rebuild();
}

void TyphoonPage::togglePlay() {
    // A single frame has nothing to play.
    if (m_state.frameCount() < 2) {
        return;
    }
    // The timer exists just while playing, so its presence tells which way to toggle.
    if (m_playTimer) {
        stopPlay();
        showFrame();
        return;
    }
    m_playTimer = m_clock.createTimer();
    connect(m_playTimer.get(), &ClockTimer::timeout, this, &TyphoonPage::nextFrame);
    m_playTimer->start(kPlayStepMs);
    m_state.playing = true;
    showFrame();
}

// Dropping the timer ends the ticks. Nothing is redrawn here, so a caller whose page stays open
// has to refresh the display itself.
void TyphoonPage::stopPlay() {
    m_playTimer.reset();
    m_state.playing = false;
}

void TyphoonPage::nextFrame() {
    // The frames may have been dropped or replaced since the timer was started. The check also
    // keeps the remainder below from dividing by zero.
    if (m_state.frameCount() < 2) {
        stopPlay();
        showFrame();
        return;
    }
    // Wraps from the last frame to the first: with 12 frames, index 11 gives 12 % 12 = 0.
    m_state.frameIndex = (m_state.frameIndex + 1) % m_state.frameCount();
    showFrame();
}

void TyphoonPage::chooseFrame(int index) {
    // Otherwise the next tick would move on from the frame just chosen.
    stopPlay();
    m_state.frameIndex = index;
    showFrame();
}

TyphoonLayerSheet* TyphoonPage::layerSheet() const {
    return m_layerSheet;
}

void TyphoonPage::openLayers() {
    using State = TyphoonViewState;
    // Makes a callback from a pointer to a state field: the callback stores the value it gets in
    // that field through changeLayers. One helper thus serves fields of different types.
    const auto set = [this](auto field) {
        return [this, field](auto value) { changeLayers([&](State& s) { s.*field = value; }); };
    };
    // For fields that decide which frames are needed. The value is stored first because
    // loadOverlay reads the new choice from the state.
    const auto setAndReload = [this, set](auto field) {
        return [this, change = set(field)](auto value) {
            change(value);
            loadOverlay();
        };
    };
    TyphoonLayerCallbacks callbacks{
        .onKind = setAndReload(&State::overlayKind),
        .onSatSource = setAndReload(&State::satSource),
        .onProduct = setAndReload(&State::himawariProduct),
        .onRadarSource = setAndReload(&State::radarSource),
        .onOpacity = set(&State::overlayOpacity),
        .onForecasts = set(&State::showForecasts),
        .onWindRadii = set(&State::showWindRadii),
        .onPoints = set(&State::showPoints),
        .onLandfalls = set(&State::showLandfalls),
        .onAgency =
            [this](const QString& agency, bool shown) {
                // The sheet reports whether the agency is shown, while the state keeps the hidden
                // ones, so showing removes the name from the set.
                changeLayers([&](State& s) {
                    if (shown) {
                        s.hiddenAgencies.remove(agency);
                    } else {
                        s.hiddenAgencies.insert(agency);
                    }
                });
            },
    };
    m_layerSheet = new TyphoonLayerSheet(layerValues(m_state), std::move(callbacks));
    ModalSheet::open(m_layerSheet, *this, SheetHeight::content());
}

// Opens the list of the track's points at the current one. Picking a row closes the sheet and
// moves the map's current point there.
void TyphoonPage::openDetails() {
    if (!m_state.typhoon) {
        return;
    }
    auto* details = new TyphoonDetailsSheet(*m_state.typhoon, m_state.pointIndex);
    ModalSheet* sheet =
        ModalSheet::open(details, *this, SheetHeight::share(TyphoonDetailsSheet::kHeightShare));
    connect(details, &TyphoonDetailsSheet::pointPicked, this, [this, sheet](int index) {
        sheet->accept();
        // The track may have been replaced or cleared while the sheet was open, so the index is
        // tested against the points held now.
        if (m_state.typhoon && index < m_state.typhoon->points.size()) {
            m_state.pointIndex = index;
            rebuild();
        }
    });
}

void TyphoonPage::openHistory() {
    const int year = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).date().year();
    auto* history = new TyphoonHistorySheet(service(), m_clock, year);
    ModalSheet* sheet =
        ModalSheet::open(history, *this, SheetHeight::share(TyphoonHistorySheet::kHeightShare));
    connect(history, &TyphoonHistorySheet::picked, this, [this, sheet](const TyphoonBrief& brief) {
        sheet->accept();
        // Goes the same way as a tapped chip, so the picked typhoon becomes the selection and the
        // map is fitted to it.
        open(brief, false);
    });
}

// The one path for changes from the layer sheet: apply the change, refresh the page, then hand the
// sheet its new values. The sheet stores no choice by itself, so without the last step it would go
// on showing the old one.
void TyphoonPage::changeLayers(const std::function<void(TyphoonViewState&)>& change) {
    change(m_state);
    rebuild();
    if (m_layerSheet) {
        m_layerSheet->setValues(layerValues(m_state));
        // The sheet stands as tall as its sections, which the change may have added or taken.
        if (auto* host = qobject_cast<ModalSheet*>(m_layerSheet->window())) {
            host->place();
        }
    }
}

bool TyphoonPage::eventFilter(QObject* watched, QEvent* event) {
    // A panel posts a layout request when its content wants another size, and without a layout in
    // the body nobody else would answer it. The event is passed on in either case.
    const bool bodyResized = watched == m_body && event->type() == QEvent::Resize;
    const bool partAsks =
        (watched == m_topBar || watched == m_pointPanel || watched == m_playbackPanel) &&
        event->type() == QEvent::LayoutRequest;
    if (bodyResized || partAsks) {
        layOut();
    }
    return QWidget::eventFilter(watched, event);
}

// Places the map and the floating parts by hand. The map is not raised, so it stays beneath the
// others, and widths are held at zero or more for a very small body.
void TyphoonPage::layOut() {
    const QRect body = m_body->rect();
    m_map->setGeometry(body);
    m_progress->setGeometry(0, 0, body.width(), ThinProgressBar::kHeight);
    m_progress->raise();

    const int buttonsX = body.width() - kEdge - RoundButton::kSize;
    int y = kEdge;
    for (RoundButton* button : {m_layersButton, m_fitButton, m_detailsButton}) {
        button->move(buttonsX, y);
        button->raise();
        y += RoundButton::kSize + kButtonGap;
    }

    // The gap on the right leaves room for the column of round buttons. The height follows from
    // the width, because narrower bars may need more lines.
    const int barWidth = std::max(0, body.width() - kEdge - kTopBarRightGap);
    m_topBar->setGeometry(kEdge, kEdge, barWidth, heightAtWidth(*m_topBar, barWidth));
    m_topBar->raise();

    // The bottom panels share one width, capped and centred, so on a wide window they do not
    // stretch from edge to edge.
    const int width = std::min(kMaxBottomWidth, std::max(0, body.width() - 2 * kEdge));
    const int left = (body.width() - width) / 2;
    const int height = heightAtWidth(*m_pointPanel, width);
    // The point panel stands on the bottom edge and the playback panel is stacked on it, so this
    // top must be known first.
    const int pointTop = body.height() - kEdge - height;
    m_pointPanel->setGeometry(left, pointTop, width, height);
    m_pointPanel->raise();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // page has not been shown yet, and the panel would miss its place.
    if (!m_playbackPanel->isHidden()) {
        const int playbackHeight = heightAtWidth(*m_playbackPanel, width);
        m_playbackPanel->setGeometry(left, pointTop - kPanelGap - playbackHeight, width,
                                     playbackHeight);
        m_playbackPanel->raise();
    }
    m_attributionButton->move(kEdge, body.height() - kEdge - IconButton::kSize);
    m_attributionButton->raise();
}

}  // namespace varnek
