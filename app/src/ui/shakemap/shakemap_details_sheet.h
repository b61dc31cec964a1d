#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/shakemap.h"
#include "products/shakemap_grid.h"

class QVBoxLayout;

namespace varnek {

class Clock;
struct SmStr;

namespace shakemap_details {

using AreaTable = std::array<double, 10>;  // km² of MMI class c at entry c - 1

// The exposed population of MMI class c (1..10); 0 for a class the list leaves out.
double population(const ShakemapPager& pager, int mmiClass);
// The classes with an area or an exposed population, highest first.
QList<int> shownClasses(const std::optional<AreaTable>& area,
                        const std::optional<ShakemapPager>& pager);
// A bar's share of its track: value / scale within 0.02 .. 1.
double barFraction(double value, double scale);
// "12,346 km²".
QString areaText(double km2);
// The US English compact form: "950", "1.2K", "35K", "4.1M", "1.3B".
QString populationText(double people);
// A grid peak with its unit: "7.3", "123 %g", "0.046 cm/s".
QString peakText(ShakemapMetric metric, double value);
// The version history's rows, newest (the last entry) first: "v3", "v?".
QString versionLabel(const ShakemapVersionEntry& entry);

}  // namespace shakemap_details

// The inputs of the details sheet, read when it is built.
struct ShakemapDetailsInputs {
    ShakemapEvent event{};
    std::optional<ShakemapProduct> product{};
    ShakemapInfo info{};
    std::optional<ShakemapPager> pager{};
    // The MMI grid the map page holds now, or none.
    std::function<std::optional<ShakemapGrid>()> mmiGrid{};
    // Reads the MMI grid for the page (which keeps it); none when it cannot.
    std::function<QCoro::Task<std::optional<ShakemapGrid>>()> loadMmiGrid{};
};

// "Stats & details" of one ShakeMap event: origin time, PAGER alerts, area and exposed
// population per MMI class, grid peaks, model, version history and attribution. It reads
// nothing itself: only the area table may fill in after it opens, when the MMI grid the page
// loads arrives.
class ShakemapDetailsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialShare = 0.7;
    static constexpr double kMinShare = 0.4;
    static constexpr double kMaxShare = 0.95;

    ShakemapDetailsSheet(ShakemapDetailsInputs inputs, Clock& clock, QWidget* parent = nullptr);

    const std::optional<shakemap_details::AreaTable>& areaTable() const { return m_area; }
    // The labels of the area and population bars of each shown row, highest class first.
    struct Row {
        int mmiClass = 0;
        std::optional<QString> area;
        std::optional<double> areaFraction;
        std::optional<QString> population;
        std::optional<double> populationFraction;
    };
    const QList<Row>& rows() const { return m_rows; }

private:
    QCoro::Task<void> awaitMmiGrid();
    void rebuild();
    void addStatistics(QVBoxLayout& column, const SmStr& texts);
    void addPeaks(QVBoxLayout& column, const SmStr& texts);
    void addModel(QVBoxLayout& column, const SmStr& texts);
    void addHistory(QVBoxLayout& column, const SmStr& texts);

    ShakemapDetailsInputs m_inputs;
    Clock& m_clock;
    std::optional<shakemap_details::AreaTable> m_area;
    QList<Row> m_rows;
    QWidget* m_content = nullptr;
};

}  // namespace varnek
