/*
 * Derives display values from ShakeMap data: keys, labels and units of the metrics, typed reads of
 * a product's text properties, and MMI classes with their Roman numerals. A product keeps its
 * properties as raw text and parses them on each call, so for times and bounds a missing key and
 * an unreadable text both give nothing.
 */
#include "products/shakemap.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "clock/iso_time.h"
#include "geo_names/epicenter_regions.h"
#include "io/finite_number.h"

namespace varnek {
namespace {

// These keys differ from the enum names for the spectral metrics: psa03 is "psa0p3" here, so
// enumName cannot stand in for this table.
constexpr std::array<QStringView, 7> kMetricKeys{u"mmi",    u"pga",    u"pgv",   u"psa0p3",
                                                 u"psa0p6", u"psa1p0", u"psa3p0"};
constexpr std::array<QStringView, 7> kMetricLabels{
    u"MMI", u"PGA", u"PGV", u"PSA 0.3s", u"PSA 0.6s", u"PSA 1.0s", u"PSA 3.0s"};
constexpr std::array<QStringView, 10> kRomanClasses{u"I",  u"II",  u"III",  u"IV", u"V",
                                                    u"VI", u"VII", u"VIII", u"IX", u"X"};

// Works as an index only while the enumerators keep their default values 0 to 6 in the order of
// both tables: psa03 is 3 and picks "psa0p3" and "PSA 0.3s".
std::size_t indexOf(ShakemapMetric metric) {
    return static_cast<std::size_t>(metric);
}

// A property text as a finite number; "", "null" and "NaN" are no number.
std::optional<double> readNumber(const std::optional<QString>& text) {
    return text ? finiteNumber(*text) : std::nullopt;
}

}  // namespace

QStringView key(ShakemapMetric metric) {
    return kMetricKeys[indexOf(metric)];
}

QStringView label(ShakemapMetric metric) {
    return kMetricLabels[indexOf(metric)];
}

// Apart from MMI the grid holds natural logarithms, so the exponential comes before any scaling: a
// pga of -1.386 is about 0.25 g and gives 25 %g, and a pgv of 0 gives 1 cm/s.
double toDisplay(ShakemapMetric metric, double gridValue) {
    switch (metric) {
        case ShakemapMetric::mmi:
            return gridValue;
        case ShakemapMetric::pgv:
            return std::exp(gridValue);  // ln(cm/s)
        default:
            return std::exp(gridValue) * 100.0;  // ln(g) to %g
    }
}

QStringView key(ShakemapRes res) {
    return enumName(res);
}

std::optional<ShakemapAlert> parseShakemapAlert(const QString& text) {
    // Lowering the text is enough to ignore case because the level names are all lower case.
    return enumFromName<ShakemapAlert>(text.toLower());
}

QString ShakemapEvent::placeName(EpicenterRegions& regions) const {
    return regions.label(latitude, longitude, place);
}

std::optional<int> ShakemapEvent::maxMmiClass() const {
    if (!mmi) {
        return std::nullopt;
    }
    return shakemap::mmiClass(*mmi);
}

std::optional<QString> ShakemapProduct::prop(const QString& key) const {
    const auto found = properties.constFind(key);
    // The iterator tells a missing key from one stored with an empty text; value() would return an
    // empty text for both.
    if (found == properties.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<QDateTime> ShakemapProduct::processTime() const {
    const std::optional<QString> text = prop(QStringLiteral("process-timestamp"));
    const std::optional<qint64> ms = text ? iso_time::parse(*text) : std::nullopt;
    if (!ms) {
        return std::nullopt;
    }
    // UTC is named because the default would be local time.
    return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc());
}

std::optional<QString> ShakemapProduct::codeVersion() const {
    return prop(QStringLiteral("shakemap-code-version"));
}

std::optional<QString> ShakemapProduct::gmice() const {
    return prop(QStringLiteral("gmice"));
}

std::optional<QString> ShakemapProduct::mapStatus() const {
    return prop(QStringLiteral("map-status"));
}

std::optional<QString> ShakemapProduct::version() const {
    return prop(QStringLiteral("version"));
}

std::optional<ShakemapBounds> ShakemapProduct::bounds() const {
    const std::optional<double> west = readNumber(prop(QStringLiteral("minimum-longitude")));
    const std::optional<double> south = readNumber(prop(QStringLiteral("minimum-latitude")));
    const std::optional<double> east = readNumber(prop(QStringLiteral("maximum-longitude")));
    const std::optional<double> north = readNumber(prop(QStringLiteral("maximum-latitude")));
    if (!west || !south || !east || !north) {
        return std::nullopt;
    }
    // Filled by position, so the values must stay in the order west, south, east, north.
    return ShakemapBounds{*west, *south, *east, *north};
}

QString ShakemapStation::title() const {
    // A name made only of blanks counts as missing.
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? id : trimmed;
}

namespace shakemap {

int mmiClass(double mmi) {
    // NaN is caught first because rounding would keep it, and converting it to int is undefined.
    if (std::isnan(mmi)) {
        return 1;
    }
    // Clamping before the cast keeps huge values within the range of int: 7.5 gives 8, 0.2 gives 1
    // and infinity gives 10.
    return static_cast<int>(std::clamp(std::round(mmi), 1.0, 10.0));
}

QStringView mmiRoman(int mmiClass) {
    // The clamp keeps the index within 0 to 9: class 7 reads entry 6, "VII", while 0 gives "I" and
    // 12 gives "X".
    return kRomanClasses[static_cast<std::size_t>(std::clamp(mmiClass, 1, 10) - 1)];
}

}  // namespace shakemap
}  // namespace varnek
