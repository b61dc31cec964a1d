#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "products/shakemap.h"

namespace varnek {

struct SmStr;

namespace shakemap_legend {

// "cm/s" for pgv, "%g" for the other log metrics, nothing for mmi.
QString unit(ShakemapMetric metric);
// The legend's peak text: "Peak VII · 6.8 · Very strong", "Peak 12.3 %g".
QString peakText(const SmStr& texts, ShakemapMetric metric, double peak);
// The left edge of a log-scale tick's box for a value in a row of the width, clamped so that
// the box stays in the row.
double tickLeft(ShakemapMetric metric, double value, double rowWidth);

}  // namespace shakemap_legend

// The ten MMI classes as coloured cells; the class given is framed and those above it dimmed.
class ShakemapMmiScale : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    static constexpr double kDimmedOpacity = 0.28;

    explicit ShakemapMmiScale(std::optional<int> mmiClass, QWidget* parent = nullptr);

    std::optional<int> mmiClass() const { return m_class; }
    // The opacity cell of class c (1..10) is filled at.
    double cellOpacity(int c) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_class;
};

// The plasma bar of a log metric with its ticks at 0.1, 1, 10 and 100 and the unit.
class ShakemapLogScale : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 12;
    static constexpr int kTickRowHeight = 16;
    static constexpr int kTickBox = 28;

    explicit ShakemapLogScale(ShakemapMetric metric, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShakemapMetric m_metric;
};

// The card under the map: the metric's name and peak over its colour scale.
class ShakemapLegend : public QWidget {
    Q_OBJECT
public:
    ShakemapLegend(ShakemapMetric metric, std::optional<double> peak, QWidget* parent = nullptr);

    const QString& peakText() const { return m_peakText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_peakText;
};

}  // namespace varnek
