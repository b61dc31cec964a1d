#pragma once

#include <algorithm>
#include <map>

namespace varnek::lazy_rows {

// Tiles are kept this many rows beyond either edge of the view, so a small scroll builds none.
inline constexpr int kSpareRows = 3;

// The rows of a column of equal pitch that are in view or within kSpareRows of it; top is the
// view's top in the column's coordinates (the first row at 0). Empty (first > last) without rows.
struct RowSpan {
    int first = 0;
    int last = -1;
};

inline RowSpan rowsNear(int top, int viewHeight, int pitch, int rows) {
    return {std::max(0, top / pitch - kSpareRows),
            std::min(rows - 1, (top + viewHeight) / pitch + kSpareRows)};
}

// Keeps a tile for exactly the rows of span: deletes the others, makes the missing ones with
// make(row) and then lays every kept one out with place(row, tile).
template <typename Tile, typename Make, typename Place>
void keepTiles(std::map<int, Tile*>& tiles, RowSpan span, Make make, Place place) {
    for (auto it = tiles.begin(); it != tiles.end();) {
        if (it->first < span.first || it->first > span.last) {
            delete it->second;
            it = tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = span.first; row <= span.last; ++row) {
        Tile*& tile = tiles[row];
        if (tile == nullptr) {
            tile = make(row);
            tile->show();
        }
        place(row, tile);
    }
}

}  // namespace varnek::lazy_rows
