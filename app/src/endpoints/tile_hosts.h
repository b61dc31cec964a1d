#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace varnek {

// The hosts (host or host:port) the map's tiles come from. No street-tile
// service is licensed to this program, so the street host has no built-in
// value: while it is empty the street source has no tiles at all.
//   VARNEK_TILE_STREET_HOST  street basemap tiles
//   VARNEK_TILE_JMA_HOST     satellite and nowcast tiles
//   VARNEK_TILE_RADAR_HOST   weather-radar tiles
// Each override that is set is logged once; one that is not a bare host[:port]
// is logged and ignored.
struct TileHosts {
    static constexpr auto kJmaHost = "www.jma.go.jp";
    static constexpr auto kRadarHost = "tilecache.rainviewer.com";

    QString street;
    QString jma;
    QString radar;

    static TileHosts builtIn();
    static TileHosts fromEnvironment(const QProcessEnvironment& environment);

    friend bool operator==(const TileHosts&, const TileHosts&) = default;
};

}  // namespace varnek
