/*
 * Runs the map widget and keeps its camera, layers and controls in step with shared state. Camera
 * changes arrive in onPositionChanged, which publishes them to the shared viewport, and changes of
 * that viewport return through applyViewport; both compare with the same thresholds, so two views
 * do not answer each other endlessly. Taps go to pick mode, the fault popup or the nearest
 * station, in that order. The layer views are built in the constructor switched off, and showEvent
 * and hideEvent switch them on and off. Camera following needs a first non-empty size and a
 * visible map.
 */
#include "map/map_view.h"

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "async/worker_pool.h"
#include "clock/clock.h"
#include "config/settings.h"
#include "map/geodata_providers.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/quake_layers.h"
#include "map/local_marker_view.h"
#include "map/map_auto_view.h"
#include "map/map_layer_stack.h"
#include "map/map_pages.h"
#include "map/map_view_controls.h"
#include "map/static_base_layers.h"
#include "map/static_layers.h"
#include "monitoring/startup_trace.h"
#include "native/native_core_provider.h"
#include "platform/heap_retention.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnek {
namespace {

const LatLng kInitialCenter{38.6329231, 138.491635};
constexpr double kInitialZoom = 6.0;
// Cameras closer than these two steps count as equal, both when this map publishes its camera and
// when it follows the shared one. The two directions must use the same limits, or a change that
// one ignores could be sent back by the other.
constexpr double kViewportDegrees = 0.0005;
constexpr double kViewportZoom = 0.02;
constexpr double kControlInset = 16.0;
constexpr int kPickBannerTop = 56;
constexpr double kEpicenterMargin = 16.0;
constexpr double kEpicenterZoom = 5.0;
const QString kWaveformFeature = QStringLiteral("waveform");

// The light black over the whole map in pick mode; every pointer goes through it.
class PickTint final : public QWidget {
public:
    explicit PickTint(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x30));
    }
};

// Spaces around the number are dropped. The reading is in the C locale whatever the system's, so "
// 35.6 " gives 35.6, while an empty text or "35,6" gives none.
std::optional<double> parseDecimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

namespace map_view {

std::optional<LatLng> parseLocalPoint(const Settings& settings) {
    const std::optional<double> latitude = parseDecimal(settings.localLat);
    const std::optional<double> longitude = parseDecimal(settings.localLon);
    // A text that reads as NaN fails both range checks, so it gives no point.
    if (!latitude || !longitude || !(*latitude >= -90.0 && *latitude <= 90.0) ||
        !(*longitude >= -180.0 && *longitude <= 180.0)) {
        return std::nullopt;
    }
    return LatLng{*latitude, *longitude};
}

// The right-hand limit is applied last, so in a view narrower than the card plus 16 px it wins and
// the card's left edge ends up less than 8 px from the side. Vertically, a point at y = 200 puts
// the card's top at 104; a point at y = 100 would put it at 4, which is under 8, so the card goes
// below the point at 116.
QPointF popupPosition(const QPointF& point, double viewWidth) {
    constexpr double width = MapPopup::kWidth;
    double left = point.x() - width / 2.0;
    if (left < 8.0) {
        left = 8.0;
    }
    if (left + width > viewWidth - 8.0) {
        left = viewWidth - width - 8.0;
    }
    double top = point.y() - 96.0;
    if (top < 8.0) {
        top = point.y() + 16.0;
    }
    return {left, top};
}

}  // namespace map_view

// Members are initialised in the order the class declares them: the scene and the controller have
// to stay declared ahead of the auto view and the map widget, which take references to them.
MapView::MapView(ProviderScope& scope, MapViewOptions options, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_options(std::move(options)),
      m_scene(std::make_unique<MapScene>()),
      m_controller(std::make_unique<MapController>(MapCamera(kInitialCenter, kInitialZoom, {}),
                                                   kMinZoom, kMaxZoom)),
      m_autoView(std::make_unique<MapAutoView>(*m_controller, m_clock)),
      m_map(
          std::make_unique<MapWidget>(*m_scene, *m_controller, m_clock, MapWidgetOptions{}, this)),
      m_wrapTimer(m_clock.createTimer()) {
    if (!m_options.giveBackHeap) {
        m_options.giveBackHeap = heap_retention::giveBackFreeHeap;
    }
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_scene->setBackground(Qt::black);

    StaticLayers& geodata =
        m_options.staticLayers ? *m_options.staticLayers : m_scope.read(staticLayersProvider).get();
    const MapLayerContext context{m_scope, *m_scene, *m_controller, *m_autoView, m_clock, geodata};
    const std::shared_ptr<const Settings> settings = m_scope.watch(settingsProvider);
    m_baseLayers =
        std::make_unique<StaticBaseLayers>(context, geodata, settings->showFault,
                                           [this](const MapHitResult& hit) { onFaultHit(hit); });
    m_localMarker = std::make_unique<LocalMarkerView>(context);
    m_layerViews = makeMapLayerViews(context);
    // Each layer's readyChanged is passed on as settledChanged, so that signal can come several
    // times before the whole stack is ready. A listener has to ask isSettled() again each time.
    for (MapLayerView* view :
         std::initializer_list<MapLayerView*>{m_baseLayers.get(), m_localMarker.get()}) {
        connect(view, &MapLayerView::readyChanged, this, &MapView::settledChanged);
    }
    for (const auto& view : m_layerViews) {
        connect(view.get(), &MapLayerView::readyChanged, this, &MapView::settledChanged);
        connect(view.get(), &MapLayerView::pageRequested, this,
                [this](const MapPageRequest& request) {
                    m_scope.read(mapPagesProvider).get().openGated(*this, request);
                });
    }

    m_pickTint = new PickTint(this);
    m_pickBanner = new PickLocationBanner(this);
    connect(m_pickBanner, &PickLocationBanner::cancelled, this, [this] {
        if (m_options.onCancelPick) {
            m_options.onCancelPick();
        }
    });
    m_popup = new MapPopup(this);
    m_popup->hide();
    connect(m_popup, &MapPopup::tapped, this, &MapView::closePopup);
    m_backButton =
        new MapIconButton(QStringLiteral("my_location"), QStringLiteral("回到震中"), this);
    connect(m_backButton, &QAbstractButton::clicked, this, &MapView::backToEpicenter);
    m_zoomControl = new MapZoomControl(this);
    connect(m_zoomControl, &MapZoomControl::zoomBy, this, &MapView::zoomBy);

    // m_pointerDown holds back the jump to the central world copy while a drag is going on. A
    // cancelled pointer must clear it as well as a released one, or onWrapTimer would keep putting
    // the jump off.
    connect(m_map.get(), &MapWidget::pointerDown, this, [this] {
        m_pointerDown = true;
        m_autoView->markUserInteracting();
    });
    connect(m_map.get(), &MapWidget::pointerUp, this, [this] { m_pointerDown = false; });
    connect(m_map.get(), &MapWidget::pointerCancel, this, [this] { m_pointerDown = false; });
    connect(m_map.get(), &MapWidget::tapped, this,
            [this](QPointF screen, LatLng point) { onMapTap(screen, point); });
    connect(m_map.get(), &MapWidget::framePainted, this, &MapView::onFramePainted);
    connect(m_controller.get(), &MapController::cameraChanged, this,
            [this](const MapCamera& camera, bool hasGesture) {
                onPositionChanged(camera, hasGesture);
            });
    m_wrapTimer->setSingleShot(true);
    connect(m_wrapTimer.get(), &ClockTimer::timeout, this, &MapView::onWrapTimer);

    m_scope.listen(settingsProvider, this,
                   [this](const std::shared_ptr<const Settings>& next) { applySettings(*next); });
    m_scope.listen(viewportProvider, this,
                   [this](const std::shared_ptr<const Viewport>& next) { applyViewport(*next); });
    // The listeners above serve later changes; the settings read at the start are applied by hand.
    // Only now do all the layers and controls exist that these three calls touch.
    applySettings(*settings);
    updatePickMode();
    setLayersShown(false);
}

// The layer views leave the scene before it goes, the map widget before the controller.
MapView::~MapView() {
    // Stopped first, so that no late timeout can reach a half-destroyed map.
    m_wrapTimer->stop();
    m_layerViews.clear();
    m_localMarker.reset();
    m_baseLayers.reset();
    // The widget is owned by this pointer and is also a child of this view. Deleting it here takes
    // it off the parent's child list, so QWidget's destructor does not delete it a second time.
    m_map.reset();
}

bool MapView::isSettled() const {
    return m_baseLayers->isReady() && m_localMarker->isReady() &&
           std::all_of(m_layerViews.begin(), m_layerViews.end(),
                       [](const auto& view) { return view->isReady(); });
}

// The geodata's load and the first layer builds leave their working memory free in the
// workers' heaps, some tens of megabytes that the map never asks for again. Once the map
// shows those layers whole it is given back, once, on a worker; later builds reuse what
// their heaps keep.
void MapView::onFramePainted() {
    if (m_heapGivenBack || !isSettled() || !isWhole(m_map->lastFrame())) {
        return;
    }
    // Set before the work is handed over, so the frames painted from now on return at the check
    // above and neither the startup mark nor the heap work is repeated.
    m_heapGivenBack = true;
    StartupTrace::process().mark(StartupMark::mapReady);
    worker::pool().start(m_options.giveBackHeap);
}

// isVisible() is also false while the map itself is off screen, so a popup that was left open does
// not count as open then.
const MapPopup* MapView::openPopup() const {
    return m_popup->isVisible() ? m_popup : nullptr;
}

void MapView::setPickMode(bool pickMode) {
    if (pickMode == m_options.pickMode) {
        return;
    }
    m_options.pickMode = pickMode;
    updatePickMode();
}

// Brings the tint, banner, cursor and layer views into line with the stored option. The
// constructor calls this directly, because setPickMode returns early when the value is unchanged
// and would skip the first setup.
void MapView::updatePickMode() {
    const bool pick = m_options.pickMode;
    m_pickTint->setVisible(pick);
    m_pickBanner->setVisible(pick);
    m_map->setCursorShape(pick ? Qt::CrossCursor : Qt::ArrowCursor);
    for (const auto& view : m_layerViews) {
        view->setPickMode(pick);
    }
    layOutControls();
}

void MapView::applySettings(const Settings& settings) {
    m_baseLayers->setShowFault(settings.showFault);
    // Coordinates that are missing or out of range pass an empty point on to the marker rather
    // than keeping the earlier one.
    m_localMarker->setPoint(map_view::parseLocalPoint(settings));
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_map->setGeometry(rect());
    if (!size().isEmpty()) {
        // Stays true from the first non-empty size on. Until then applyViewport leaves the camera
        // alone; the showing of the map or the next viewport change applies the shared camera
        // later.
        m_laidOut = true;
    }
    layOutControls();
}

void MapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Has to be set before applyViewport below, which does nothing for a map that is not shown.
    m_shown = true;
    m_shownOnce = true;
    // The camera first, so that the views build once, for where the map now is.
    applyViewport(*m_scope.read(viewportProvider).state());
    setLayersShown(true);
}

void MapView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_shown = false;
    setLayersShown(false);
}

void MapView::setLayersShown(bool shown) {
    m_baseLayers->setShown(shown);
    m_localMarker->setShown(shown);
    for (const auto& view : m_layerViews) {
        view->setShown(shown);
    }
}

// Places the controls by hand, as the view has no layout. In an 800 by 600 view the 44 px back
// button goes to (16, 540) and the zoom control, 44 by 89, to (740, 495). The banner gets its
// width before adjustSize, because the height of its wrapped text depends on it.
void MapView::layOutControls() {
    const int inset = static_cast<int>(kControlInset);
    m_pickTint->setGeometry(rect());
    const int bannerWidth = PickLocationBanner::widthFor(width());
    m_pickBanner->setFixedWidth(bannerWidth);
    m_pickBanner->adjustSize();
    m_pickBanner->move((width() - bannerWidth) / 2, kPickBannerTop);
    m_backButton->move(inset, height() - inset - m_backButton->height());
    m_zoomControl->move(width() - inset - m_zoomControl->width(),
                        height() - inset - m_zoomControl->height());
    // Later ones on top: tint, banner, popup, back button, zoom buttons.
    m_pickTint->raise();
    m_pickBanner->raise();
    m_popup->raise();
    m_backButton->raise();
    m_zoomControl->raise();
}

// isHidden() is asked instead of isVisible(): it tells only whether the button itself was hidden,
// so the places are still reported while the whole map is off screen.
QList<QRect> MapView::cornerButtons() const {
    QList<QRect> buttons;
    for (const QWidget* button :
         {static_cast<const QWidget*>(m_backButton), static_cast<const QWidget*>(m_zoomControl)}) {
        if (!button->isHidden()) {
            buttons.append(button->geometry());
        }
    }
    return buttons;
}

// Handles camera changes from gestures and from code alike. The longitude is normalised before it
// is compared or published: a camera dragged east to 190 is shared as −170, and the camera itself
// is brought back later by the wrap timer.
void MapView::onPositionChanged(const MapCamera& camera, bool hasGesture) {
    if (hasGesture) {
        m_autoView->markUserInteracting();
    }
    const double longitude = world_wrap::normalizeLongitude(camera.center().longitude);
    if (longitude != camera.center().longitude) {
        scheduleWrapCenter();
    }
    // The popup sits at a fixed place on the screen, so any camera move would leave it pointing at
    // the wrong spot. This comes before the return below and so also covers a map that is off
    // screen.
    closePopup();
    // A map taken off screen steers no other: it takes the shared camera when it shows again.
    if (m_shownOnce && !m_shown) {
        return;
    }
    auto& notifier = m_scope.read(viewportProvider);
    const Viewport current = *notifier.state();
    // Nothing is published only if all three differences are small. A move that came from
    // applyViewport normally ends here, since the shared camera already holds those values.
    if (std::abs(current.centerLon - longitude) < kViewportDegrees &&
        std::abs(current.centerLat - camera.center().latitude) < kViewportDegrees &&
        std::abs(current.zoom - camera.zoom()) < kViewportZoom) {
        return;
    }
    notifier.setState(current.copyWith(
        {.centerLon = longitude, .centerLat = camera.center().latitude, .zoom = camera.zoom()}));
}

// Compares normalised longitudes, so a camera at 190 already matches a shared centre at −170 and
// is not pulled to the other world copy in the middle of a drag. One difference at or above its
// limit is enough to move the map.
void MapView::applyViewport(const Viewport& viewport) {
    if (!m_laidOut || !m_shown) {
        return;
    }
    const MapCamera& camera = m_controller->camera();
    if (std::abs(camera.center().latitude - viewport.centerLat) >= kViewportDegrees ||
        std::abs(world_wrap::normalizeLongitude(camera.center().longitude) - viewport.centerLon) >=
            kViewportDegrees ||
        std::abs(camera.zoom() - viewport.zoom) >= kViewportZoom) {
        // Another view (or a request) moved the shared camera: follow it rather
        // than fly on. Two views of different sizes fit the same bounds to
        // different zooms, and each frame of each flight would pull the other
        // view back, so both would rebuild their layers on every frame.
        m_autoView->stopAnimation();
        m_controller->move({viewport.centerLat, viewport.centerLon},
                           std::clamp(viewport.zoom, kMinZoom, kMaxZoom));
    }
}

void MapView::scheduleWrapCenter() {
    m_wrapTimer->start(kWrapCenterDelayMs);
}

// Moves the camera by whole turns to the same place in the central copy, so the picture stays
// alike. While a pointer is down the timer is started again instead, as a jump would disturb the
// drag. A longitude of exactly −180 or 180 is left as it is.
void MapView::onWrapTimer() {
    if (!isVisible()) {
        return;
    }
    if (m_pointerDown) {
        m_wrapTimer->start(kWrapCenterDelayMs);
        return;
    }
    const MapCamera& camera = m_controller->camera();
    const double longitude = camera.center().longitude;
    if (longitude < -180.0 || longitude > 180.0) {
        m_controller->move({camera.center().latitude, world_wrap::normalizeLongitude(longitude)},
                           camera.zoom());
    }
}

// A tap has one effect at most: it picks a point in pick mode, is used up by the fault popup it
// just opened, closes an open popup, or looks for a station. The flag is cleared whenever it is
// read, so it never swallows a second tap.
void MapView::onMapTap(const QPointF& screen, const LatLng& point) {
    if (m_options.pickMode) {
        m_popupOpenedByTap = false;
        if (m_options.onPick) {
            m_options.onPick({point.latitude, world_wrap::normalizeLongitude(point.longitude)});
        }
        return;
    }
    if (std::exchange(m_popupOpenedByTap, false)) {
        return;
    }
    if (openPopup()) {
        closePopup();
        return;
    }
    const QList<Station> stations = m_scope.read(earthquakeProvider).state()->stations;
    if (stations.isEmpty()) {
        return;
    }
    // Distances are measured on the screen for each visible world copy, so a station at 139°E can
    // also be hit where it is drawn at 499 (139 + 360). The search starts from the tap radius, so
    // a station exactly 28 px away still counts.
    const MapCamera& camera = m_controller->camera();
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    double best = kStationTapRadius;
    const Station* found = nullptr;
    for (const Station& station : stations) {
        for (int k : shifts) {
            const QPointF at = camera.latLngToScreen({station.lat, station.lon + 360.0 * k});
            const double distance = std::hypot(at.x() - screen.x(), at.y() - screen.y());
            // Of equal distances the later station wins.
            if (distance <= best) {
                best = distance;
                found = &station;
            }
        }
    }
    if (found) {
        startUnawaited(QStringLiteral("map view: open waveform"), openWaveform(*found));
    }
}

// The station is taken by value because the coroutine outlives the caller's list; its own copy
// stays valid across the wait. A station without waveforms, a signed-out user or a policy that
// does not allow the feature ends the call without a dialog.
QCoro::Task<void> MapView::openWaveform(Station station) {
    if (!station.supportsWaveform()) {
        co_return;
    }
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    if (!account.state()->has_value()) {
        co_return;
    }
    if (!m_scope.watch(cloudProvider)->policy.allows(kWaveformFeature)) {
        co_return;
    }
    // Connected at the first launch and only once. A second connection would run the handler twice
    // for each failure, and Qt cannot detect duplicates among lambdas.
    if (!std::exchange(m_waveformFailuresHeard, true)) {
        connect(&account, &CloudAccount::waveformWindowFailed, this,
                [this](const StationWaveformLaunchRequest& request) {
                    onWaveformWindowFailed(request.station);
                });
    }
    // The view may be destroyed while the launch is awaited. The guard is made before the wait and
    // checked straight after it, before any member is touched.
    const AliveGuard alive(this);
    const bool launched = co_await account.launchWaveform(StationWaveformLaunchRequest{station});
    if (!alive) {
        co_return;
    }
    if (launched) {
        // Remembered because a started window can still fail later; onWaveformWindowFailed
        // compares against this id and then opens the dialog instead.
        m_launchedWaveform = station.id;
        co_return;
    }
    showWaveformDialog(station);
}

void MapView::onWaveformWindowFailed(const Station& station) {
    // Only the window this map started, and only once.
    if (m_launchedWaveform != station.id) {
        return;
    }
    m_launchedWaveform.reset();
    showWaveformDialog(station);
}

void MapView::showWaveformDialog(const Station& station) {
    // Checked here because both callers come after a wait, during which the map may have been
    // hidden or the user signed out.
    if (!isVisible() || !m_scope.read(cloudAccountProvider).state()->has_value()) {
        return;
    }
    m_waveformDialog = m_scope.read(mapPagesProvider).get().openWaveformDialog(*this, station);
}

// Active warnings come first: the view is fitted to the bounds of their P waves at this moment.
// Cancelled and PLUM warnings, and those without a finite latitude, are left out. If that gives no
// bounds, the first event of the list is centred at zoom 5; with no events the camera stays.
void MapView::backToEpicenter() {
    const std::shared_ptr<const EarthquakeSnapshot> snapshot =
        m_scope.read(earthquakeProvider).state();
    const qint64 nowMs = m_clock.nowMs();
    QList<EarthquakeEvent> active;
    for (const EarthquakeEvent& event : snapshot->activeEews) {
        if (event.isEew && !event.cancelled && !event.isPlum() && std::isfinite(event.latitude)) {
            active.append(event);
        }
    }
    if (const std::optional<LatLngBounds> bounds =
            quake_layers::pWaveBounds(active, nowMs, m_scope.read(nativeCoreProvider).core())) {
        const QMarginsF margin(kEpicenterMargin, kEpicenterMargin, kEpicenterMargin,
                               kEpicenterMargin);
        m_controller->fitBounds(*bounds, {.padding = margin, .minZoom = kMinZoom});
        m_autoView->reset();
        return;
    }
    if (!snapshot->events.isEmpty()) {
        const EarthquakeEvent& first = snapshot->events.first();
        m_controller->move({first.latitude, first.longitude}, kEpicenterZoom);
    }
}

// Keeps the centre and stops at the zoom limits: a step of 1 from 10.5 ends at 11.
void MapView::zoomBy(double step) {
    const MapCamera& camera = m_controller->camera();
    m_controller->move(camera.center(), std::clamp(camera.zoom() + step, kMinZoom, kMaxZoom));
}

// Shows the first hit value that has a non-empty name and skips the rest. The flag is taken from
// openPopup() because showPopup does nothing on a hidden map, and the following tap must then be
// handled as usual.
void MapView::onFaultHit(const MapHitResult& hit) {
    for (const QVariant& value : hit.hitValues) {
        const QString name = value.toString();
        if (!name.isEmpty()) {
            showPopup(hit.screen, name);
            m_popupOpenedByTap = openPopup() != nullptr;
            return;
        }
    }
}

void MapView::showPopup(const QPointF& screen, const QString& text) {
    if (!isVisible()) {
        return;
    }
    m_popup->setText(text);
    m_popup->move(map_view::popupPosition(screen, width()).toPoint());
    m_popup->show();
    // The same stacking as in layOutControls: the popup comes above the map, and the corner
    // buttons stay above the popup and clickable.
    m_popup->raise();
    m_backButton->raise();
    m_zoomControl->raise();
}

void MapView::closePopup() {
    m_popup->hide();
}

}  // namespace varnek
