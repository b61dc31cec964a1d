/*
 * Shows events as a column in a scroll area, with tile widgets kept only for the rows near the
 * viewport. setEvents swaps the data and drops the old tiles; placeTiles then works out the
 * content height, the set of tiles and the note's place from the scroll value and viewport size.
 * New events, scrolling and resizing all end in placeTiles. The row number is the shared key: it
 * finds the event in m_events and its tile in m_tiles.
 */
#include "ui/shakemap/shakemap_event_list.h"

#include <QScrollBar>

#include <algorithm>

#include "theme/app_theme.h"
#include "ui/detail/lazy_rows.h"
#include "ui/shakemap/shakemap_event_tile.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kEventListPadding = 12;
// A tile plus the gap below it, 80 + 8 = 88, so row 3 starts 264 px below the top padding.
constexpr int kRowPitch = ShakemapEventTile::kHeight + ShakemapEventList::kSpacing;

}  // namespace

ShakemapEventList::ShakemapEventList(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_truncated(nullptr) {
    setObjectName(QStringLiteral("eventList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_truncated = new QLabel(SmStr::of(this).truncated(), m_content);
    m_truncated->setObjectName(QStringLiteral("truncated"));
    m_truncated->setTextFormat(Qt::PlainText);
    m_truncated->setAlignment(Qt::AlignCenter);
    m_truncated->setWordWrap(true);
    const auto theme = viewTheme(*this);
    m_truncated->setFont(theme->text[TextRole::bodySmall].font);
    QPalette muted = m_truncated->palette();
    muted.setColor(QPalette::WindowText, theme->colors.onSurfaceVariant);
    m_truncated->setPalette(muted);
    m_truncated->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(); });
}

void ShakemapEventList::setEvents(QList<ShakemapEvent> events, bool truncated,
                                  std::function<QString(const ShakemapEvent&)> placeOf) {
    // Tiles are keyed by row and hold the old events' texts, so they must go before m_events
    // changes.
    for (const auto& [index, tile] : m_tiles) {
        delete tile;
    }
    m_tiles.clear();
    m_events = std::move(events);
    m_placeOf = std::move(placeOf);
    m_truncated->setVisible(truncated);
    // The bar emits valueChanged only if it was not already at 0, so placeTiles is also called
    // directly.
    verticalScrollBar()->setValue(0);
    placeTiles();
}

QList<ShakemapEventTile*> ShakemapEventList::builtTiles() const {
    QList<ShakemapEventTile*> tiles;
    for (const auto& [index, tile] : m_tiles) {
        tiles.append(tile);
    }
    return tiles;
}

QLabel* ShakemapEventList::truncationNote() const {
    // isVisibleTo ignores whether the list itself is on screen; isVisible would be false until it
    // is shown.
    return m_truncated->isVisibleTo(m_content) ? m_truncated : nullptr;
}

void ShakemapEventList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeTiles();
}

void ShakemapEventList::placeTiles() {
    const int rows = int(m_events.size());
    const int width = std::max(1, viewport()->width() - 2 * kEventListPadding);
    const bool truncated = m_truncated->isVisibleTo(m_content);
    const int noteHeight = truncated ? m_truncated->heightForWidth(width) + kSpacing : 0;
    // Counts all rows, built or not, so the scroll bar spans the whole list: 100 events without a
    // note give 24 + 8800 = 8824.
    m_content->setMinimumHeight(2 * kEventListPadding + rows * kRowPitch + noteHeight);
    const SmStr texts = SmStr::of(this);
    lazy_rows::keepTiles(
        m_tiles,
        lazy_rows::rowsNear(verticalScrollBar()->value() - kEventListPadding, viewport()->height(),
                            kRowPitch, rows),
        [&](int row) {
            const ShakemapEvent& event = m_events.at(row);
            auto* tile = new ShakemapEventTile(event, m_placeOf ? m_placeOf(event) : event.place,
                                               texts, m_content);
            // Looks the event up by row when clicked; setEvents deletes the tile before the row
            // can mean another event.
            connect(tile, &ShakemapEventTile::clicked, this,
                    [this, row] { Q_EMIT opened(m_events.at(row)); });
            return tile;
        },
        [&](int row, ShakemapEventTile* tile) {
            tile->setGeometry(kEventListPadding, kEventListPadding + row * kRowPitch, width,
                              ShakemapEventTile::kHeight);
        });
    if (truncated) {
        m_truncated->setGeometry(kEventListPadding, kEventListPadding + rows * kRowPitch, width,
                                 noteHeight - kSpacing);
    }
}

}  // namespace varnek
