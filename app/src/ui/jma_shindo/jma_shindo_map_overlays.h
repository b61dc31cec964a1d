#pragma once

#include <QWidget>

#include "products/jma/jma_shindo_detail.h"
#include "ui/detail/event_info_card.h"

namespace varnek {

class Clock;
class EpicenterRegions;

// The parts laid over an event's station map.
namespace jma_shindo_map {

// The event across the top: back, place with the spinner or the maximum-intensity chip, time,
// magnitude and depth, the printed position, how many other hypocentres the event has, and the
// row that opens the station list when the event has stations.
class InfoCard : public EventInfoCard {
    Q_OBJECT
public:
    // main: the main hypocentre; detail: the loaded detail, or null.
    InfoCard(const JmaShindoEvent& main, const JmaShindoDetail* detail, bool loading,
             EpicenterRegions& regions, Clock& clock, QWidget* parent = nullptr);

Q_SIGNALS:
    void stationListRequested();
};

// The stations per intensity code as chips that also choose the lowest code drawn, and the
// notes that explain what the map leaves out.
class Legend : public QWidget {
    Q_OBJECT
public:
    // level: the lowest code drawn (its place in kJmaShindoCodes); drawn: how many stations
    // are drawn at it.
    Legend(const JmaShindoDetail& detail, const JmaShindoEvent& main, int level, qsizetype drawn,
           QWidget* parent = nullptr);

Q_SIGNALS:
    void levelChosen(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace jma_shindo_map
}  // namespace varnek
