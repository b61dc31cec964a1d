/*
 * Shows a long list by giving the content widget its full height and creating tiles just for the
 * rows near the view. Scrolling, resizing and setContent all lead to placeTiles, which lays out
 * header and footer and lets keepTiles drop and build tiles. m_tiles maps a row to its live tile.
 */
#include "ui/detail/lazy_tile_list.h"

#include <QScrollBar>

#include <algorithm>

#include "ui/detail/lazy_rows.h"
#include "ui/widgets/layout_items.h"

namespace varnek {

LazyTileList::LazyTileList(Clock& clock, int tileHeight, QWidget* parent)
    : PullRefreshList(clock, parent), m_tileHeight(tileHeight), m_content(new QWidget) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(); });
}

namespace {

void adopt(QWidget* widget, QWidget& content) {
    if (widget != nullptr) {
        widget->setParent(&content);
        // Needed because setParent hides a widget.
        widget->show();
    }
}

}  // namespace

void LazyTileList::setContent(QWidget* header, int rows, TileFactory makeTile, QWidget* footer) {
    for (const auto& [row, tile] : m_tiles) {
        delete tile;
    }
    m_tiles.clear();
    // The QPointers become null by themselves if a header or footer was deleted elsewhere, so this
    // cannot delete one twice.
    delete m_header;
    delete m_footer;
    m_header = header;
    m_footer = footer;
    adopt(header, *m_content);
    adopt(footer, *m_content);
    m_rows = rows;
    m_makeTile = std::move(makeTile);
    // Moving the bar from another position runs placeTiles at once through valueChanged, so the
    // rows and the factory must be set before. At 0 already, no signal comes, hence the direct
    // call after it.
    verticalScrollBar()->setValue(0);
    placeTiles();
}

QList<QWidget*> LazyTileList::builtTiles() const {
    QList<QWidget*> tiles;
    for (const auto& [row, tile] : m_tiles) {
        tiles.append(tile);
    }
    return tiles;
}

void LazyTileList::resizeEvent(QResizeEvent* event) {
    PullRefreshList::resizeEvent(event);
    placeTiles();
}

void LazyTileList::placeTiles() {
    const int width = std::max(1, viewport()->width() - 2 * kPadding);
    int headerHeight = 0;
    if (m_header != nullptr) {
        headerHeight = heightAtWidth(*m_header, width);
        m_header->setGeometry(kPadding, kPadding, width, headerHeight);
        headerHeight += kSpacing;
    }
    const int pitch = m_tileHeight + kSpacing;
    // With tiles of 60 and a header of 40, pitch is 68 and firstTop is 12 + 48 = 60; 100 rows then
    // end at 60 + 6800 = 6860, where the footer starts.
    const int firstTop = kPadding + headerHeight;
    int bottom = firstTop + m_rows * pitch;
    if (m_footer != nullptr) {
        const int footerHeight = heightAtWidth(*m_footer, width);
        m_footer->setGeometry(kPadding, bottom, width, footerHeight);
        bottom += footerHeight + kSpacing;
    }
    m_content->setMinimumHeight(bottom + kPadding);
    // The subtraction turns the scroll position into the column's coordinates. In that example,
    // scrolled to 500 with a view 600 high, top is 440: first is 440 / 68 - 3 = 3 and last is 1040
    // / 68 + 3 = 18.
    lazy_rows::keepTiles(
        m_tiles,
        lazy_rows::rowsNear(verticalScrollBar()->value() - firstTop, viewport()->height(), pitch,
                            m_rows),
        [this](int row) { return m_makeTile(row, m_content); },
        [&](int row, QWidget* tile) {
            tile->setGeometry(kPadding, firstTop + row * pitch, width, m_tileHeight);
        });
}

}  // namespace varnek
