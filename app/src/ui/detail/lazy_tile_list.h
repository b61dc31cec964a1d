#pragma once

#include <QList>
#include <QPointer>

#include <functional>
#include <map>

#include "ui/detail/pull_refresh_list.h"

namespace varnek {

// A pull-to-refresh column of equally tall tiles between an optional header and footer, each tile
// built only while it is in view or near it, so a list of a thousand rows costs a screenful of
// widgets.
class LazyTileList : public PullRefreshList {
    Q_OBJECT
public:
    static constexpr int kPadding = 12;
    static constexpr int kSpacing = 8;

    // Makes the tile of a row as a child of parent.
    using TileFactory = std::function<QWidget*(int row, QWidget* parent)>;

    LazyTileList(Clock& clock, int tileHeight, QWidget* parent = nullptr);

    // Replaces the list: header above rows tiles above footer (both taken over; either may be
    // null), scrolled to the top.
    void setContent(QWidget* header, int rows, TileFactory makeTile, QWidget* footer = nullptr);
    int rowCount() const { return m_rows; }
    QWidget* header() const { return m_header; }
    // The tiles that exist now, in row order.
    QList<QWidget*> builtTiles() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    int m_tileHeight;
    QWidget* m_content;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    int m_rows = 0;
    TileFactory m_makeTile;
    std::map<int, QWidget*> m_tiles;
};

}  // namespace varnek
