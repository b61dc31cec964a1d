#pragma once

#include <QFrame>

#include "models/tsunami_alert.h"

class QVBoxLayout;

namespace varnek {

// One tsunami bulletin on the tsunami page: status chips and issue time, the coastal
// grades an observation report inherits, the compact table, the headline text, the tide
// stations with the highest waves and the button to the full bulletin. Tab reaches the
// card; Enter opens the full bulletin.
class TsunamiCard : public QFrame {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxStationLines = 12;

    // previous: the earlier graded report of the same event, or none.
    TsunamiCard(const TsunamiAlert& alert, const TsunamiAlert* previous, QWidget* parent = nullptr);

    // The colour of the bulletin's level: the accent of the rank its level and headline give.
    static QColor levelColor(const TsunamiAlert& alert);
    // Stations by maximum height, highest first; stations without a usable height last;
    // equal heights in bulletin order.
    static QList<TsunamiStationInfo> stationsByHeight(const QList<TsunamiStationInfo>& stations);

    // Opens the detail sheet of the bulletin.
    void openDetails();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addStatusRow(QVBoxLayout& column, bool tableHasRows);
    void addStations(QVBoxLayout& column);
    void addFullBulletinButton(QVBoxLayout& column);

    TsunamiAlert m_alert;
};

}  // namespace varnek
