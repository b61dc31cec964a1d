#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>

#include "services/local_station/local_station_snapshot.h"

namespace varnek {

// The two live charts of the phone station page: a grid on a near-black ground, one line per
// component (north, east, up) and three small labels. Each shows the snapshot it was last given.
class LocalStationChart : public QWidget {
    Q_OBJECT
public:
    // Component colours, in the order north, east, up; the legends use them too.
    static const std::array<QColor, 3> kTraceColors;

    struct Labels {
        QString topLeft;
        QString bottomRight;
        QString topRight;
    };

    void setSnapshot(LocalStationSnapshot snapshot);
    const LocalStationSnapshot& snapshot() const { return m_snapshot; }

    virtual Labels labels() const = 0;
    // The north, east and up lines in a chart of that size; one with fewer than two points
    // is not drawn.
    virtual std::array<QPolygonF, 3> traces(QSizeF size) const = 0;

protected:
    LocalStationChart(int height, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    LocalStationSnapshot m_snapshot;
};

// The last 6 s of the three components, scaled together to their largest absolute value (at
// least 1 gal) around the centre line.
class LocalWaveformChart final : public LocalStationChart {
    Q_OBJECT
public:
    static constexpr int kHeight = 230;

    explicit LocalWaveformChart(QWidget* parent = nullptr);

    // The largest absolute value of the three series, at least 1.
    double scale() const;
    Labels labels() const override;
    std::array<QPolygonF, 3> traces(QSizeF size) const override;
};

// The three amplitude spectra up to 30 Hz, scaled together to their largest bin in that range
// (at least 0.01 gal).
class LocalSpectrumChart final : public LocalStationChart {
    Q_OBJECT
public:
    static constexpr int kHeight = 210;
    static constexpr double kTopHz = 30;

    explicit LocalSpectrumChart(QWidget* parent = nullptr);

    double scale() const;
    Labels labels() const override;
    std::array<QPolygonF, 3> traces(QSizeF size) const override;
};

}  // namespace varnek
