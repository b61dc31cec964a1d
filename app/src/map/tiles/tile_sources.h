#pragma once

#include <QString>

#include <optional>

#include "endpoints/tile_hosts.h"
#include "map/kit/tiles/tile_coordinates.h"

namespace varnek {

// The address pattern of a weather source: "{z}", "{x}" and "{y}" stand for the
// tile, and no tile above maxZoom exists.
struct WeatherTileTemplate {
    QString urlTemplate;
    int maxZoom = 0;

    friend bool operator==(const WeatherTileTemplate&, const WeatherTileTemplate&) = default;
};

namespace tile_sources {

// The source id of the street basemap.
inline constexpr auto kStreetSource = "ditu-dark";

// The HTTPS address of a source's tile, or none when the source is unknown,
// the tile lies outside the source's zooms or rows, or its host is unset.
std::optional<QString> tileUpstream(const TileHosts& hosts, const QString& sourceId,
                                    TileCoordinates tile);
// The template of a satellite, nowcast or radar frame id, tried in that order.
std::optional<WeatherTileTemplate> weatherTile(const TileHosts& hosts, const QString& sourceId);
// The street basemap tile, addressed by quadkey, at zooms 2..15.
std::optional<QString> streetTileUrl(const TileHosts& hosts, TileCoordinates tile);

}  // namespace tile_sources

}  // namespace varnek
