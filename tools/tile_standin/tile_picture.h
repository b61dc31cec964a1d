#pragma once

#include <QByteArray>

#include <optional>

namespace varnek::tile_standin {

// The tile a request names, read the way each outside service addresses its tiles.
struct TileAddress {
    bool street = false;  // street basemap, drawn in GCJ-02 positions
    bool jpeg = false;
    int z = 0;
    int x = 0;
    int y = 0;
};

// "/comp/ch/<quadkey>?..." for the street service; ".../{z}/{x}/{y}.png|.jpg"
// or ".../{z}/{x}/{y}/2/1_1.png" for the weather services.
std::optional<TileAddress> addressOf(const QByteArray& target);
// The encoded tile image (PNG, or JPEG when the address asks for one).
QByteArray renderTile(const TileAddress& address);

}  // namespace varnek::tile_standin
