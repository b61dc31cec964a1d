#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "models/lat_lng.h"
#include "products/ty_str.h"
#include "ui/detail/request_counter.h"
#include "ui/typhoon/typhoon_view_state.h"

namespace varnek {

class Clock;
class ClockTimer;
class IconButton;
class MapController;
class MapScene;
class MapWidget;
class ProviderScope;
class RoundButton;
class ThinProgressBar;
class TyphoonPointPanel;
class TyphoonLayerSheet;
class TyphoonPlaybackPanel;
class TyphoonWeatherLayers;
class TyphoonService;
class TyphoonTopBar;
class UpstreamBasemap;
class WeatherOverlayService;

// The track of one typhoon of the north-western Pacific on a map, with its grade, wind radii,
// the agencies' forecasts from the chosen point and its landfalls. It opens on the first active
// typhoon, else on the most recent one of this or last year, reads through two feed clients of
// its own, and applies a reply only while it is shown and no newer request of that kind began.
class TyphoonPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kTracksSource = "typhoonTracks";
    static constexpr LatLng kFirstCentre{22.0, 128.0};
    static constexpr double kFirstZoom = 4.0;
    static constexpr double kMinZoom = 2.0;
    static constexpr double kMaxZoom = 12.0;
    static constexpr double kFitMaxZoom = 8.0;
    static constexpr double kOnePointZoom = 5.0;
    static constexpr int kMaxBottomWidth = 620;
    static constexpr int kEdge = 8;
    static constexpr qint64 kPlayStepMs = 700;

    explicit TyphoonPage(ProviderScope& scope, QWidget* parent = nullptr);
    ~TyphoonPage() override;

    const TyphoonViewState& state() const { return m_state; }
    MapController& mapController() const { return *m_controller; }
    MapWidget& mapWidget() const { return *m_map; }
    MapScene& mapScene() const { return *m_scene; }
    // The sources the attribution button lists.
    QStringList attributions() const;
    // The open layer sheet, or null.
    TyphoonLayerSheet* layerSheet() const;
    // What draws the weather overlay on the map.
    TyphoonWeatherLayers& weatherLayers() const { return *m_weatherLayers; }

protected:
    // The body's parts are placed by hand over the map: again when the body changes size or
    // the top bar or the point panel asks for another size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAppBar();
    // Start the list's or a track's load; nobody awaits them, a late reply checks its ticket.
    void loadInitial(bool force);
    void open(TyphoonBrief brief, bool force);
    QCoro::Task<void> loadList(bool force);
    QCoro::Task<void> loadTrack(TyphoonBrief brief, bool force);
    void fit();
    void refresh();
    void step(int delta);
    void retry();
    void onMapReady();
    void onMapTap(const LatLng& position);
    void onTracksSource(bool on);
    void showLandingInfo(const TyphoonLanding& landing);
    void showAttribution();
    void openLayers();
    // Loads the frames of the overlay chosen; the frames held stay until the reply.
    void loadOverlay(bool force = false);
    QCoro::Task<void> fetchOverlay(QString source, bool force);
    // Puts the shown frame on the map and in the playback panel.
    void showFrame();
    void togglePlay();
    void stopPlay();
    void nextFrame();
    void chooseFrame(int index);
    void openDetails();
    void openHistory();
    // Applies a change the layer sheet reported, then shows the page and the sheet anew.
    void changeLayers(const std::function<void(TyphoonViewState&)>& change);
    TyphoonService& service();
    WeatherOverlayService& overlayService();
    void rebuild();
    void layOut();
    TyStr texts() const;

    ProviderScope& m_scope;
    Clock& m_clock;
    TyphoonViewState m_state;
    RequestCounter m_listRequests{this};
    RequestCounter m_trackRequests{this};
    RequestCounter m_overlayRequests{this};
    std::unique_ptr<ClockTimer> m_playTimer;
    bool m_mapReady = false;
    bool m_fitPending = false;

    std::unique_ptr<TyphoonService> m_service;
    std::unique_ptr<WeatherOverlayService> m_overlayService;
    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapController> m_controller;
    QWidget* m_body = nullptr;
    MapWidget* m_map = nullptr;
    std::unique_ptr<UpstreamBasemap> m_basemap;
    std::unique_ptr<TyphoonWeatherLayers> m_weatherLayers;
    TyphoonPlaybackPanel* m_playbackPanel = nullptr;
    TyphoonTopBar* m_topBar = nullptr;
    TyphoonPointPanel* m_pointPanel = nullptr;
    ThinProgressBar* m_progress = nullptr;
    RoundButton* m_layersButton = nullptr;
    RoundButton* m_fitButton = nullptr;
    RoundButton* m_detailsButton = nullptr;
    IconButton* m_refreshButton = nullptr;
    IconButton* m_attributionButton = nullptr;
    QPointer<TyphoonLayerSheet> m_layerSheet;
};

}  // namespace varnek
