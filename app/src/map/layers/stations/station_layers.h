#pragma once

#include <QList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

#include "map/kit/layers/map_circle.h"
#include "map/kit/projection/lat_lng_bounds.h"
#include "map/latest_build.h"
#include "map/layers/stations/station_badge.h"
#include "map/layers/stations/station_badge_image_cache.h"
#include "map/map_layer_view.h"
#include "models/earthquake_event.h"
#include "models/station.h"

namespace varnek {

class CircleLayer;
class DotSprites;
class MapCamera;
class StationBadgeLayer;
class StationBadgeSprites;

namespace station_layers {

inline constexpr double kBoundsMarginDegrees = 0.5;
inline constexpr qsizetype kMaxBadges = 800;
inline constexpr double kDotOpacity = 0.95;
// Below this intensity a station gets a dot but no badge.
inline constexpr double kBadgeMinIntensity = -0.5;

// True when the setting is on and a warning of the list is active.
bool shouldHideStationDots(const QList<EarthquakeEvent>& activeEews, bool hideStationOnEew);

// What the camera shows, longitudes in -180..180: west is greater than east
// when the view crosses the antimeridian; the whole world when the view is
// wider than it.
LatLngBounds visibleBounds(const MapCamera& camera);

// Within the bounds widened by 0.5 deg; across wrapped bounds either side counts.
bool isVisible(const LatLngBounds& bounds, const Station& station);

// The dot radius in screen pixels of an intensity: (rank x 0.14 + 3) x the zoom's symbol scale.
double dotRadius(double intensity, double zoom);

// The badges of the stations (in painting order) at or above -0.5: the last
// 800 of them, in painting order, each in the tone of its class.
QList<StationBadge> badgesFor(const QList<Station>& stations);

}  // namespace station_layers

// The live stations of the earthquake picture in the stations slot: a dot
// for every visible station with a reading, sized and coloured by its
// intensity, and intensity badges on top. The visible lists are made again
// when the stations, the warnings, the settings or the camera change; a
// change that leaves them as they were, or changes only stations out of
// view, publishes nothing.
class StationLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit StationLayers(const MapLayerContext& context);
    ~StationLayers() override;

    // The look badges are drawn with: the application's font and layout direction.
    static StationBadgeLook badgeLook(double pixelRatio);

private:
    void buildLayers() override;
    std::shared_ptr<CircleLayer> dotsFor(const std::vector<qsizetype>& visible, double zoom);
    // Whether the layers made at the last rebuild draw each of the stations
    // at the visible places of the list as layers made from them would.
    bool drawsAlike(const QList<Station>& stations, const std::vector<qsizetype>& visible) const;

    // The stations of the last rebuild and their hit values, made once per list.
    QList<Station> m_stations;
    QList<QVariant> m_hitValues;
    std::vector<qsizetype> m_visible;
    // Per visible station: whether it has a badge, whose plate hides its dot.
    std::vector<bool> m_dotUnderBadge;
    bool m_dotsHidden = false;
    double m_dotScale = 0.0;
    std::shared_ptr<CircleLayer> m_dots;
    std::shared_ptr<const QList<StationBadge>> m_badgeList;
    std::shared_ptr<StationBadgeLayer> m_badges;
    // Shared by the dot and badge layers this view makes, one per camera change.
    std::shared_ptr<DotSprites> m_dotSprites;
    std::shared_ptr<StationBadgeSprites> m_badgeSprites;
    bool m_published = false;
    // The rasters of every badge tone in the look of the view's screen, made
    // on the layer worker: a tone that first comes into view while the map
    // moves would otherwise be rasterised, text and blurred shadow, in that frame.
    std::optional<StationBadgeLook> m_warmedLook;
    LatestBuild<StationBadgeImageCache::Made> m_badgeRasters;
};

}  // namespace varnek
