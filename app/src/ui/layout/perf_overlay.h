#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnek {

class FrameStats;

// The frame-statistics read-out in the top-right corner, laid over every page while
// statistics are on. It takes no mouse input, so clicks reach the page below.
class PerfOverlay : public QWidget {
    Q_OBJECT
public:
    // The card's two lines and the colour of the first.
    struct Card {
        QString headline;
        QColor headlineColor;
        QString detail;
    };

    explicit PerfOverlay(FrameStats& stats, QWidget* parent = nullptr);

    // The card for the published figures; the jank text follows the global interface language.
    static Card card(const FrameStats& stats);
    // "60 Hz" near a whole rate, "59.9 Hz" otherwise, "-- Hz" without a usable rate.
    static QString hzText(double hz);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameStats& m_stats;
};

}  // namespace varnek
