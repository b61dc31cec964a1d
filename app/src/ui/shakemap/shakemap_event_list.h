#pragma once

#include <QLabel>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <map>

#include "products/shakemap.h"
#include "texts/sm_str.h"

namespace varnek {

class ShakemapEventTile;

// The events of a search as a scrolling column of tiles, built only while they are in view
// (a limit of 500 events stays cheap), with a note under the last one when the search reached
// its limit.
class ShakemapEventList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    explicit ShakemapEventList(QWidget* parent = nullptr);

    // placeOf names an event, empty when it has no name; asked as its tile is built.
    void setEvents(QList<ShakemapEvent> events, bool truncated,
                   std::function<QString(const ShakemapEvent&)> placeOf);
    int eventCount() const { return int(m_events.size()); }
    // The tiles that exist now, in list order.
    QList<ShakemapEventTile*> builtTiles() const;
    // The truncation note, or null when the search stayed under its limit.
    QLabel* truncationNote() const;

Q_SIGNALS:
    void opened(const ShakemapEvent& event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    QWidget* m_content;
    QLabel* m_truncated;
    QList<ShakemapEvent> m_events;
    std::function<QString(const ShakemapEvent&)> m_placeOf;
    std::map<int, ShakemapEventTile*> m_tiles;
};

}  // namespace varnek
