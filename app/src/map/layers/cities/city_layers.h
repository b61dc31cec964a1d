#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

#include "map/kit/projection/map_camera.h"
#include "map/latest_build.h"
#include "map/layers/cities/city_catalog.h"
#include "map/layers/cities/city_label_painter.h"
#include "map/map_layer_view.h"
#include "models/lat_lng.h"
#include "theme/text_theme.h"

namespace varnek {

class ClockTimer;

namespace city_layers {

// How far a picked point may lie from a city that names it.
inline constexpr qint64 kNearestCityMaxKm = 150;

// Reads the catalogue file as UTF-8 text and parses it; throws when the file
// cannot be read or is no catalogue.
CityCatalog loadCityCatalog(const QString& path);

// The city of the catalogue nearest to the point by the geodesic distance on
// WGS-84 in whole kilometres; of equal distances the earlier city in file
// order. None when the nearest lies more than 150 km away.
std::optional<CityEntry> nearestCity(const CityCatalog& catalog, const LatLng& point);

}  // namespace city_layers

// City names over the map: the more important cities at lower zooms, more of
// them as the user zooms in, never two labels over each other. Placement is
// made when the camera, the catalogue or the setting changes, once per
// visible world copy, on the scene's layer worker; frames only copy the
// prepared label images. Until a placement is done the one before is drawn,
// each label moved with the map to where its city now is; so it is while the
// user drags the map, until the drag rests.
class CityLayers final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr double kBoundsMarginDegrees = 0.25;
    static constexpr double kSideMarginPx = 60.0;
    static constexpr double kTopBottomMarginPx = 20.0;
    // The dot and the gap before the text, and a little air after it.
    static constexpr double kBoxExtraWidthPx = 9.0;

    explicit CityLayers(const MapLayerContext& context);
    ~CityLayers() override;

    // Tier 2 from zoom 5.5, tier 1 from zoom 4, else tier 0 only.
    static int highestTierFor(double zoom);
    // 12 px semi-bold for tier 0, 11 px regular otherwise, in the application
    // font, white and slightly transparent.
    static const TextStyle& styleFor(int tier);
    // The one-line size of the name in the tier's style; measured once per
    // name and tier by each thread that asks.
    static QSizeF measureText(const QString& name, int tier);
    // The labels of the catalogue under the camera (a world copy's camera:
    // its visible bounds are that copy's), walked in tier order up to
    // highestTier; a label that would overlap an earlier one is left out.
    static QList<CityLabel> buildLabels(const MapCamera& camera, const CityCatalog& catalog,
                                        int highestTier);

    // False while the catalogue loads or labels are placed.
    bool isReady() const override;

private:
    struct CopyLabels;
    struct Placement;

    static bool drawsAlike(const CopyLabels& next, const CopyLabels& shown);
    bool shownFits(const MapCamera& camera) const;
    void buildLayers() override;
    void show(std::shared_ptr<const Placement> placement);

    std::shared_ptr<const Placement> m_shown;
    std::unique_ptr<ClockTimer> m_rest;
    LatestBuild<std::shared_ptr<const Placement>> m_build;
};

}  // namespace varnek
