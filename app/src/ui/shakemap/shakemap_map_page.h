#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/lat_lng.h"
#include "products/shakemap.h"
#include "ui/detail/request_counter.h"
#include "ui/shakemap/shakemap_map_state.h"
#include "ui/shakemap/shakemap_service_factory.h"

class QMarginsF;

namespace varnek {

class Clock;
class IconButton;
class ImageOverlay;
class MapController;
class MapScene;
class MapWidget;
class ProviderScope;
class RoundButton;
class ShakemapLayerSheet;
class ShakemapMetricBar;
class ShakemapService;
class UpstreamBasemap;

// One USGS ShakeMap event on a full-screen map: the shaking raster of one ground-motion metric,
// its contours, stations and felt reports, the rupture and the epicentre, under the event's
// card, the metric bar and the legend. Every metric and resolution is read and rendered once
// per product version and shown again at once from the cache; only its contours are read
// again. Replies are matched to requests by two counters: a detail or secondary reply of an
// older detail request, and a grid, raster or contour reply of an older metric request, never
// paint.
class ShakemapMapPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStartZoom = 6;
    static constexpr double kMinZoom = 2;
    static constexpr double kMaxZoom = 14;
    static constexpr double kFitMaxZoom = 11;
    static const QMarginsF kFitPadding;

    // place: the event's place name, empty when it has none. makeService: the page's service,
    // else one over a new feed of the signed-in account.
    ShakemapMapPage(ProviderScope& scope, ShakemapEvent event, QString place,
                    ShakemapServiceFactory makeService = {}, QWidget* parent = nullptr);
    ~ShakemapMapPage() override;

    const ShakemapEvent& shakemapEvent() const { return m_state.opened; }
    const ShakemapMapState& state() const { return m_state; }
    MapController& controller() const { return *m_controller; }
    MapScene& scene() const { return *m_scene; }
    MapWidget& mapWidget() const { return *m_map; }
    const ImageOverlay& raster() const { return *m_raster; }

    // Shows the metric: its contours are read again, its grid and raster only when not cached.
    void loadMetric(ShakemapMetric metric);
    // Fits the camera to the grid, else to the product's bounds, else centres the epicentre.
    void fit();
    void openLayers();
    void openDetails();
    void showStation(const ShakemapStation& station);
    // The open layer sheet, or null.
    ShakemapLayerSheet* layerSheet() const;
    // The held MMI grid, else the MMI grid read for the product (kept by the page), else none.
    QCoro::Task<std::optional<ShakemapGrid>> ensureMmiGrid();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startDetail(bool force);
    QCoro::Task<void> loadDetail(bool force);
    QCoro::Task<void> showMetric(ShakemapMetric metric);
    // The grid and its raster, or none when either fails.
    QCoro::Task<std::optional<ShakemapGridPack>> readPack(ShakemapProduct product,
                                                          ShakemapMetric metric, ShakemapRes res);
    void loadSecondary(const ShakemapProduct& product, const std::optional<ShakemapProduct>& pager,
                       RequestTicket ticket);
    void onMapReady();
    // Applies a change the layer sheet made, then shows the page and the sheet anew.
    void changeLayers(const std::function<void(ShakemapMapState&)>& change);
    ShakemapService& service();

    void rebuild();
    void showRaster();
    void showOverlays();
    void layOut();

    ProviderScope& m_scope;
    Clock& m_clock;
    QString m_place;
    ShakemapServiceFactory m_makeService;
    std::unique_ptr<ShakemapService> m_service;
    ShakemapMapState m_state;
    RequestCounter m_detailRequests{this};
    RequestCounter m_metricRequests{this};

    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapController> m_controller;
    MapWidget* m_map = nullptr;
    std::unique_ptr<UpstreamBasemap> m_basemap;
    ImageOverlay* m_raster = nullptr;
    QString m_rasterKey;  // the pack whose raster the map shows; empty for none

    QWidget* m_infoCard = nullptr;
    ShakemapMetricBar* m_metricBar = nullptr;
    QWidget* m_bottom = nullptr;  // the legend or the banner
    RoundButton* m_detailsButton = nullptr;
    RoundButton* m_layersButton = nullptr;
    RoundButton* m_fitButton = nullptr;
    IconButton* m_attribution = nullptr;
    QPointer<ShakemapLayerSheet> m_layerSheet;
};

}  // namespace varnek
