#pragma once

#include "map/kit/layers/polyline_layer.h"
#include "models/lat_lng.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>

namespace varnek {

class Clock;
class ClockTimer;
class LocalMarkerView;
class MapAutoView;
class MapCamera;
class MapController;
class MapIconButton;
class MapLayerView;
class MapPopup;
class MapScene;
class MapWidget;
class MapZoomControl;
class PickLocationBanner;
class ProviderScope;
class StaticBaseLayers;
class StaticLayers;
struct Settings;
struct Station;
struct Viewport;

namespace map_view {

// The home point of the settings: localLat and localLon trimmed and read as
// decimal numbers, inside −90…90 and −180…180 (bounds included); none otherwise.
std::optional<LatLng> parseLocalPoint(const Settings& settings);

// Top-left corner of the popup card for a hit at point in a view of the given width:
// centred above the point, kept 8 px inside the sides, below the point near the top.
QPointF popupPosition(const QPointF& point, double viewWidth);

}  // namespace map_view

struct MapViewOptions {
    bool pickMode = false;
    // Called with the tapped point (longitude in −180…180) while in pick mode.
    std::function<void(LatLng)> onPick{};
    std::function<void()> onCancelPick{};
    // The geodata holder; staticLayersProvider's unless a test gives another.
    StaticLayers* staticLayers = nullptr;
    // Gives the free heap back to the system; run once on a worker (see MapView). Empty: the
    // process's own (heap_retention::giveBackFreeHeap).
    std::function<void()> giveBackHeap{};
};

// The program's one map: the toolkit's map with the layer stack, kept in step
// with the shared camera request, brought back to the central world copy
// after it crossed the antimeridian, with the back-to-epicentre and zoom
// buttons, the fault-name popup, the home marker and pick mode.
class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 3.0;
    static constexpr double kMaxZoom = 11.0;
    static constexpr qint64 kWrapCenterDelayMs = 250;
    static constexpr double kStationTapRadius = 28.0;

    explicit MapView(ProviderScope& scope, MapViewOptions options = {}, QWidget* parent = nullptr);
    ~MapView() override;

    void setPickMode(bool pickMode);
    bool pickMode() const { return m_options.pickMode; }

    MapController& controller() const { return *m_controller; }
    MapScene& scene() const { return *m_scene; }
    MapWidget& mapWidget() const { return *m_map; }
    MapAutoView& autoView() const { return *m_autoView; }

    // True once every layer of the stack has what its first drawing needs.
    bool isSettled() const;
    // The popup's card while one is open, none otherwise.
    const MapPopup* openPopup() const;
    // The waveform dialog while one is open.
    QDialog* waveformDialog() const { return m_waveformDialog.data(); }
    // Where the back-to-epicentre and zoom buttons sit, for cards laid over the map to keep clear.
    QList<QRect> cornerButtons() const;

    void backToEpicenter();
    void zoomBy(double step);

Q_SIGNALS:
    void settledChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A map that is not on screen (hidden, or in a minimised window) follows no camera request
    // and builds no layers; shown again, it takes the latest of both at once.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applySettings(const Settings& settings);
    void onPositionChanged(const MapCamera& camera, bool hasGesture);
    void applyViewport(const Viewport& viewport);
    void scheduleWrapCenter();
    void onWrapTimer();
    void onMapTap(const QPointF& screen, const LatLng& point);
    void onFaultHit(const MapHitResult& hit);
    void showPopup(const QPointF& screen, const QString& text);
    void closePopup();
    QCoro::Task<void> openWaveform(Station station);
    // The in-app waveform dialog, while the map is shown and the user signed in.
    void showWaveformDialog(const Station& station);
    void onWaveformWindowFailed(const Station& station);
    void layOutControls();
    void updatePickMode();
    void onFramePainted();
    void setLayersShown(bool shown);

    ProviderScope& m_scope;
    Clock& m_clock;
    MapViewOptions m_options;
    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapController> m_controller;
    std::unique_ptr<MapAutoView> m_autoView;
    std::unique_ptr<MapWidget> m_map;
    std::unique_ptr<StaticBaseLayers> m_baseLayers;
    std::unique_ptr<LocalMarkerView> m_localMarker;
    std::vector<std::unique_ptr<MapLayerView>> m_layerViews;
    std::unique_ptr<ClockTimer> m_wrapTimer;

    QWidget* m_pickTint = nullptr;
    PickLocationBanner* m_pickBanner = nullptr;
    MapPopup* m_popup = nullptr;
    MapIconButton* m_backButton = nullptr;
    MapZoomControl* m_zoomControl = nullptr;
    QPointer<QDialog> m_waveformDialog;
    // The station whose waveform window this map started last, until it is known to run.
    std::optional<QString> m_launchedWaveform;
    bool m_waveformFailuresHeard = false;

    bool m_pointerDown = false;
    bool m_laidOut = false;
    bool m_shown = false;
    bool m_shownOnce = false;
    // A tap on a fault line opens its popup just before the map sees the tap.
    bool m_popupOpenedByTap = false;
    bool m_heapGivenBack = false;
};

}  // namespace varnek
