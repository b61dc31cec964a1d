#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "models/station.h"

namespace varnek {

// What one ranking row shows of a station.
struct RankingRowContent {
    QString rank;        // "1", "2" ...
    QString classCode;   // "1-" ... "7"; empty below -0.5
    QString badgeLabel;  // the class tone's label, "-" without a class
    QColor badgeFill;
    QColor badgeBorder;  // drawn at 90 % opacity
    double badgeBorderWidth = 1;
    QColor badgeText;
    QString name;          // the station name, else its identifier
    QString acceleration;  // gal with one decimal, "—" without one

    friend bool operator==(const RankingRowContent&, const RankingRowContent&) = default;

    // The row for the station at the 0-based position.
    static RankingRowContent of(const Station& station, int position);
};

// One row of the intensity ranking: hover, click and keyboard go to the card,
// which owns the hover index and the map focus.
class ShindoRankingRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    ShindoRankingRow(int position, QWidget* parent = nullptr);

    int position() const { return m_position; }
    const Station& station() const { return m_station; }
    const RankingRowContent& content() const { return m_content; }

    // Repaints only when what the row shows changes.
    void setStation(const Station& station);
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

Q_SIGNALS:
    void entered(int position);
    void left(int position);
    void activated(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateAccessibleName();

    int m_position;
    Station m_station;
    RankingRowContent m_content;
    bool m_hovered = false;
};

}  // namespace varnek
