#pragma once

#include <QWidget>

#include <optional>

#include "models/lat_lng.h"
#include "products/ty_str.h"
#include "products/typhoon.h"

namespace varnek {

// The loaded typhoon as text: every observed point, newest first, on one tab, and the agencies'
// forecasts from the chosen point on the other. Times are Beijing time. It loads nothing and is
// built from the page's typhoon (at least one point) and its chosen point.
class TyphoonDetailsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.75;
    static constexpr int kGradeDotPx = 14;

    TyphoonDetailsSheet(Typhoon typhoon, qsizetype pointIndex, QWidget* parent = nullptr);

    // The point a track row shows: row 0 is the newest.
    static qsizetype pointOfRow(qsizetype row, qsizetype pointCount);
    // The index within the track, the nearest end where it lies outside.
    static qsizetype clampedIndex(qsizetype index, qsizetype pointCount);
    // "Force 12 · 33 m/s · 965 hPa · 21.3°N 128.4°E"; the wind part "--" without power and speed.
    static QString pointSubtitle(const TyStr& tr, std::optional<int> power,
                                 std::optional<double> speed, std::optional<double> pressure,
                                 const LatLng& position);

Q_SIGNALS:
    // A track row was tapped: the index of its point, oldest first.
    void pointPicked(int index);

private:
    QWidget* trackTab(const TyStr& tr);
    QWidget* forecastTab(const TyStr& tr);

    Typhoon m_typhoon;
    qsizetype m_pointIndex;
};

}  // namespace varnek
