#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "map/kit/layers/image_overlay_layer.h"
#include "products/shakemap.h"
#include "products/shakemap_grid.h"

namespace varnek {

// One decoded grid with the raster the service rendered from it, decoded once over the grid's
// box: showing the pack again draws it as it is.
struct ShakemapGridPack {
    ShakemapGrid grid{};
    MapOverlayImage raster{};
};

// The layers the user can switch, all on when the page opens.
struct ShakemapLayerSwitches {
    bool shakingField = true;  // also carries the contours: off hides both
    bool contours = true;
    bool stations = true;
    bool feltReports = true;
    bool rupture = true;
};

// What the ShakeMap event page shows, read by its map layers, header, legend and sheets, which
// hold no state of their own and are built from it.
struct ShakemapMapState {
    ShakemapEvent opened{};  // the event the page was opened with
    std::optional<ShakemapDetail> detail{};
    bool loading = true;
    bool loadFailed = false;
    ShakemapMetric metric = ShakemapMetric::mmi;
    bool highResolution = false;
    bool gridLoading = false;
    bool gridFailed = false;
    // Decoded grids by packKey, at most one per metric and resolution of the product version.
    QHash<QString, ShakemapGridPack> packs{};
    std::optional<ShakemapGrid> mmiGrid{};  // kept for the details sheet
    QList<ShakemapContour> contours{};      // of the shown metric
    ShakemapRupture rupture{};
    QList<ShakemapStation> stations{};  // seismic stations and felt reports together
    ShakemapInfo info{};
    std::optional<ShakemapPager> pager{};
    ShakemapLayerSwitches layers{};
    bool mapReady = false;
    bool fitted = false;  // the camera was fitted for the current product version

    // "pgv-m", "mmi-h": the cache key of a metric at a resolution.
    static QString packKey(ShakemapMetric metric, bool highResolution);

    // The held detail's event, else the opened one.
    const ShakemapEvent& event() const;
    // The held detail's ShakeMap product, or null.
    const ShakemapProduct* product() const;
    bool hasShakemap() const { return product() != nullptr; }
    // The cached pack of the shown metric at the current resolution, or null.
    const ShakemapGridPack* pack() const;
    bool busy() const { return loading || gridLoading; }
    // The legend's peak: the information block's, else the grid's maximum, else none.
    std::optional<double> peak() const;
    // Forgets every ShakeMap datum of the previous product version.
    void resetProductData();
};

}  // namespace varnek
