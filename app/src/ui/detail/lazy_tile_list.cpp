#include "ui/detail/lazy_tile_list.h"

#include <QScrollBar>

#include <algorithm>

#include "ui/detail/lazy_rows.h"

namespace varnek {

LazyTileList::LazyTileList(Clock& clock, int tileHeight, QWidget* parent)
    : PullRefreshList(clock, parent), m_tileHeight(tileHeight), m_content(new QWidget) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(); });
}

void LazyTileList::setContent(QWidget* header, int rows, TileFactory makeTile) {
    for (const auto& [row, tile] : m_tiles) {
        delete tile;
    }
    m_tiles.clear();
    delete m_header;
    m_header = header;
    if (header != nullptr) {
        header->setParent(m_content);
        header->show();
    }
    m_rows = rows;
    m_makeTile = std::move(makeTile);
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
        headerHeight = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                     : m_header->sizeHint().height();
        m_header->setGeometry(kPadding, kPadding, width, headerHeight);
        headerHeight += kSpacing;
    }
    const int pitch = m_tileHeight + kSpacing;
    const int firstTop = kPadding + headerHeight;
    m_content->setMinimumHeight(firstTop + m_rows * pitch + kPadding);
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
