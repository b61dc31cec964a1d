#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <array>
#include <limits>
#include <optional>

#include "io/enum_names.h"
#include "models/lat_lng.h"

namespace varnek {

class EpicenterRegions;

// Ground-motion metrics of a ShakeMap grid.
enum class ShakemapMetric { mmi, pga, pgv, psa03, psa06, psa10, psa30 };
// Grid resolutions a grid can be asked for in.
enum class ShakemapRes { medium, high };
// PAGER alert levels.
enum class ShakemapAlert { green, yellow, orange, red };
enum class ShakemapStationKind { seismic, macroseismic };  // macroseismic: a felt report

template <>
struct EnumNames<ShakemapMetric> {
    static constexpr QStringView kType = u"ShakemapMetric";
    static constexpr std::array<QStringView, 7> kNames{u"mmi",   u"pga",   u"pgv",  u"psa03",
                                                       u"psa06", u"psa10", u"psa30"};
};
template <>
struct EnumNames<ShakemapRes> {
    static constexpr QStringView kType = u"ShakemapRes";
    static constexpr std::array<QStringView, 2> kNames{u"medium", u"high"};
};
template <>
struct EnumNames<ShakemapAlert> {
    static constexpr QStringView kType = u"ShakemapAlert";
    static constexpr std::array<QStringView, 4> kNames{u"green", u"yellow", u"orange", u"red"};
};
template <>
struct EnumNames<ShakemapStationKind> {
    static constexpr QStringView kType = u"ShakemapStationKind";
    static constexpr std::array<QStringView, 2> kNames{u"seismic", u"macroseismic"};
};

// The metric's key in the grid's feed scope and in the summary's peaks.
QStringView key(ShakemapMetric metric);
// The short label of the metric chips: "MMI", "PSA 0.3s" ...
QStringView label(ShakemapMetric metric);
// A grid value in display units: MMI as is, PGV in cm/s, the others in %g.
double toDisplay(ShakemapMetric metric, double gridValue);
// The resolution's text in the grid's feed scope.
QStringView key(ShakemapRes res);
// The level named by the text in any case; nothing for other texts.
std::optional<ShakemapAlert> parseShakemapAlert(const QString& text);

struct ShakemapEvent {
    QString id{};
    QDateTime time{};                                             // UTC
    double magnitude = std::numeric_limits<double>::quiet_NaN();  // NaN when unknown
    QString place{};
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> depth{};  // km
    std::optional<double> mmi{};
    std::optional<qint64> felt{};  // felt reports
    std::optional<ShakemapAlert> alert{};
    bool tsunami = false;

    // The epicentre region's name, or the feed's place text.
    QString placeName(EpicenterRegions& regions) const;
    std::optional<int> maxMmiClass() const;
};

// West, south, east, north in degrees.
struct ShakemapBounds {
    double west = 0.0;
    double south = 0.0;
    double east = 0.0;
    double north = 0.0;

    friend bool operator==(const ShakemapBounds&, const ShakemapBounds&) = default;
};

struct ShakemapProduct {
    QDateTime updateTime{};  // its epoch milliseconds are the product version
    QMap<QString, QString> properties{};
    QString id{};  // the event the product belongs to

    std::optional<QString> prop(const QString& key) const;
    std::optional<QDateTime> processTime() const;
    std::optional<QString> codeVersion() const;
    std::optional<QString> gmice() const;
    std::optional<QString> mapStatus() const;
    std::optional<QString> version() const;
    // Nothing unless all four edges read as finite numbers.
    std::optional<ShakemapBounds> bounds() const;
};

struct ShakemapDetail {
    ShakemapEvent event{};
    std::optional<ShakemapProduct> shakemap{};
    std::optional<ShakemapProduct> pager{};
};

struct ShakemapStation {
    QString id{};
    ShakemapStationKind kind = ShakemapStationKind::seismic;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<QString> name{};
    std::optional<QString> network{};
    std::optional<double> mmi{};
    std::optional<double> pga{};       // %g
    std::optional<double> pgv{};       // cm/s
    std::optional<double> distance{};  // km
    std::optional<qint64> responses{};
    bool flagged = false;

    // The trimmed name, or the id when there is none.
    QString title() const;
};

struct ShakemapContour {
    double value = 0.0;  // display units
    QList<QList<LatLng>> lines{};
};

struct ShakemapPager {
    QList<double> population{};  // exposed population, entry c-1 for MMI class c
    std::optional<ShakemapAlert> fatalityAlert{};
    std::optional<ShakemapAlert> economicAlert{};
};

struct ShakemapVersionEntry {
    std::optional<QDateTime> time{};
    std::optional<qint64> version{};
    QString comment{};
};

// A product's information block; the default value stands for missing data.
struct ShakemapInfo {
    std::optional<QString> tectonicRegion{};
    std::optional<QString> focalMechanism{};
    std::optional<QString> gmpe{};
    std::optional<QString> ipe{};
    std::optional<QString> gmice{};
    std::optional<qint64> seismicStations{};
    std::optional<qint64> intensityObservations{};
    std::optional<QString> mapComment{};
    QList<ShakemapVersionEntry> versions{};
    QMap<ShakemapMetric, double> peaks{};  // display units
};

// The fault rupture; the default value has no polygons.
struct ShakemapRupture {
    QList<QList<LatLng>> polygons{};
    std::optional<QString> reference{};

    bool hasPolygons() const { return !polygons.isEmpty(); }
};

namespace shakemap {

// The MMI class of a value, rounded half away from zero into 1..10; NaN is 1.
int mmiClass(double mmi);
// "I" ... "X" of a class clamped to 1..10.
QStringView mmiRoman(int mmiClass);

}  // namespace shakemap
}  // namespace varnek
