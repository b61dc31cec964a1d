#pragma once

#include <QWidget>

#include "hazard/tsunami_table.h"

namespace varnek {

// One tsunami table drawn as a dark, self-contained box: a coloured band per level group
// that has rows, with the two column headers, each followed by one line per coastal area
// (area and station, arrival time, maximum height). A table without rows shows its own
// text for that case. The compact form is the smaller one of the tsunami card; the full
// form that of the detail sheet. Every line reads to screen readers as its texts.
class TsunamiTableView : public QWidget {
    Q_OBJECT
public:
    // The sizes of one form, in logical pixels.
    struct Metrics {
        double cornerRadius;
        int timeColumn;
        int heightColumn;
        int bandHeight;
        int rowHeight;
        double bandLabelSize;
        double headerSize;
        double areaSize;
        double stationSize;
        double daySize;
        double timeSize;
        double conditionSize;
        double heightSize;
        double longHeightSize;  // height texts of 6 or more characters
        double unitSize;
        double emptySize;
        int inset;
    };

    TsunamiTableView(const TsunamiTable& table, bool compact, QWidget* parent = nullptr);

    // The sizes of the form for table: the height column widens when any row is in "厘米".
    static Metrics metricsFor(const TsunamiTable& table, bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Metrics m_metrics;
};

}  // namespace varnek
