#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace varnek::tile_standin {

// What a weather tile shows: satellite cloud in one of the Himawari bands, or radar rain.
enum class WeatherLook { none, infrared, enhanced, waterVapor, visible, rain };

// The tile a request names, read the way each outside service addresses its tiles.
struct TileAddress {
    bool street = false;  // street basemap, drawn in GCJ-02 positions
    bool jpeg = false;
    int z = 0;
    int x = 0;
    int y = 0;
    // A weather frame whose address names its time: the Himawari and nowcast paths carry it as
    // yyyyMMddHHmmss, the radar path as hexadecimal seconds.
    WeatherLook look = WeatherLook::none;
    qint64 frameMinutes = 0;  // since the epoch
};

// "/comp/ch/<quadkey>?..." for the street service; ".../{z}/{x}/{y}.png|.jpg"
// or ".../{z}/{x}/{y}/2/1_1.png" for the weather services. A weather frame is drawn from its
// time as tools/standin/scenarios/weather_field.js tells: a drifting cloud field, rain under
// its thickest parts; other weather paths get the plain numbered tile.
std::optional<TileAddress> addressOf(const QByteArray& target);
// The encoded tile image (PNG, or JPEG when the address asks for one).
QByteArray renderTile(const TileAddress& address);

}  // namespace varnek::tile_standin
