#pragma once

#include <memory>
#include <optional>

#include "map/map_layer_view.h"
#include "products/cenc_intensity_report.h"
#include "texts/localized_text.h"

namespace varnek {

class PolygonLayer;
struct CencProduct;
struct Settings;

namespace cenc_latest_layers {

inline constexpr double kBadgeMinZoom = 8.0;

// Station badges need the station layer and a close enough view.
bool badgesShown(const Settings& settings, double zoom);

}  // namespace cenc_latest_layers

// The isoseismal areas of the visible CENC report, subdued, low in the stack.
class CencLatestContours final : public MapLayerView {
    Q_OBJECT
public:
    explicit CencLatestContours(const MapLayerContext& context);

private:
    void buildLayers() override;

    std::shared_ptr<const std::optional<CencProduct>> m_shown;
    // The last report drawn and its contours (none for a report without areas).
    std::optional<CencIntensityReport> m_drawnReport;
    std::shared_ptr<PolygonLayer> m_contours;
};

// The visible CENC report's station badges (with the station layer on and
// close enough) and its epicentre chip, whose tap opens the report's page
// unless the map is picking a point.
class CencLatestMarkers final : public MapLayerView {
    Q_OBJECT
public:
    explicit CencLatestMarkers(const MapLayerContext& context);

    void setPickMode(bool pickMode) override;

private:
    struct Look {
        std::shared_ptr<const std::optional<CencProduct>> product;
        bool badges = false;
        TextLanguage language = TextLanguage::zh;
        bool tappable = true;

        // Defaulted where CencProduct is complete: looking up == for the
        // product pointer instantiates its optional.
        bool operator==(const Look&) const;
    };
    void buildLayers() override;
    void openPage(const CencProduct& product);

    bool m_tappable = true;
    std::optional<Look> m_shown;
};

}  // namespace varnek
