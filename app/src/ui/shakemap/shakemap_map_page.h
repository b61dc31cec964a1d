#pragma once

#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/lat_lng.h"
#include "products/shakemap.h"
#include "ui/detail/event_map_page.h"
#include "ui/detail/request_counter.h"
#include "ui/shakemap/shakemap_map_state.h"
#include "ui/shakemap/shakemap_service_factory.h"

namespace varnek {

class IconButton;
class ImageOverlay;
class RoundButton;
class ShakemapLayerSheet;
class ShakemapMetricBar;
class ShakemapService;

// One USGS ShakeMap event on a full-screen map: the shaking raster of one ground-motion metric,
// its contours, stations and felt reports, the rupture and the epicentre, under the event's
// card, the metric bar and the legend. Every metric and resolution is read and rendered once
// per product version and shown again at once from the cache; only its contours are read
// again. Replies are matched to requests by two counters: a detail or secondary reply of an
// older detail request, and a grid, raster or contour reply of an older metric request, never
// paint.
class ShakemapMapPage : public EventMapPage {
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
    void onMapReady() override;
    void layOutBetween(const QRect& band) override;

private:
    void startDetail(bool force);
    QCoro::Task<void> loadDetail(bool force);
    QCoro::Task<void> showMetric(ShakemapMetric metric);
    // The grid and its raster, or none when either fails.
    QCoro::Task<std::optional<ShakemapGridPack>> readPack(ShakemapProduct product,
                                                          ShakemapMetric metric, ShakemapRes res);
    void loadSecondary(const ShakemapProduct& product, const std::optional<ShakemapProduct>& pager,
                       RequestTicket ticket);
    // Applies a change the layer sheet made, then shows the page and the sheet anew.
    void changeLayers(const std::function<void(ShakemapMapState&)>& change);
    ShakemapService& service();

    void rebuild();
    void showRaster();
    void showOverlays();

    QString m_place;
    ShakemapServiceFactory m_makeService;
    std::unique_ptr<ShakemapService> m_service;
    ShakemapMapState m_state;
    RequestCounter m_metricRequests{this};

    ImageOverlay* m_raster = nullptr;
    QString m_rasterKey;  // the pack whose raster the map shows; empty for none

    ShakemapMetricBar* m_metricBar = nullptr;
    RoundButton* m_detailsButton = nullptr;
    RoundButton* m_layersButton = nullptr;
    RoundButton* m_fitButton = nullptr;
    IconButton* m_attribution = nullptr;
    QPointer<ShakemapLayerSheet> m_layerSheet;
};

}  // namespace varnek
