/*
 * Supplies the map's colours and the station dot scale. The tables are function-local statics,
 * built once on first use and handed out by reference, so later calls cost no more than a lookup.
 * Their colours come from the JMA and tsunami palettes, except for the station ramp, which is kept
 * here.
 */
#include "map/map_style.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

#include "hazard/tsunami_palette.h"
#include "theme/jma_palette.h"

namespace varnek {

namespace {

// A step reaches from its lowerBound up to, but not including, that of the next, so the table must
// stay in ascending order for stationDotColor's search.
struct RampStep {
    double lowerBound;
    QRgb a;
    QRgb b;
};

// Lowest bound first; each step is drawn in the mean of its two colours.
constexpr std::array<RampStep, 11> kStationRamp{{
    {-3, 0x0000CD, 0x0040F5},
    {-2, 0x0048FA, 0x00C296},
    {-1, 0x00D08B, 0x38F53E},
    {0, 0x3FFA36, 0xB0FE10},
    {1, 0xBDFF0C, 0xF8FF01},
    {2, 0xFFFF00, 0xFFE000},
    {3, 0xFFDD00, 0xFF9700},
    {4, 0xFF9000, 0xFF4B00},
    {5, 0xFF4400, 0xF60600},
    {6, 0xF50000, 0xB10000},
    {7, 0xAA0000, 0xAA0000},
}};

// Channel-wise mean, halves rounded up.
QColor meanColor(QRgb a, QRgb b) {
    // 208 and 245 sum to 453, which gives 227 rather than 226.
    const auto mean = [](int x, int y) { return (x + y + 1) / 2; };
    return QColor(mean(qRed(a), qRed(b)), mean(qGreen(a), qGreen(b)), mean(qBlue(a), qBlue(b)));
}

const std::array<QColor, kStationRamp.size()>& stationStepColors() {
    static const auto colors = [] {
        std::array<QColor, kStationRamp.size()> built;
        for (std::size_t i = 0; i < kStationRamp.size(); ++i) {
            built[i] = meanColor(kStationRamp[i].a, kStationRamp[i].b);
        }
        return built;
    }();
    return colors;
}

QHash<QString, QColor> rankTable(std::initializer_list<std::pair<const char16_t*, int>> ranks) {
    QHash<QString, QColor> table;
    for (const auto& [key, rank] : ranks) {
        table.insert(QString::fromUtf16(key), tsunami_palette::tsunamiAccentForRank(rank));
    }
    return table;
}

// The approximate level of an integer text that may not fit in 64 bits: such
// a number lies beyond every level on its side of zero.
std::optional<qint64> wholeNumber(const QString& code) {
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
    // Checked first so that a failed conversion below can only mean overflow; a text such as "5-"
    // ends here.
    if (!kWhole.match(code).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = code.toLongLong(&ok);
    if (ok) {
        return value;
    }
    // Twenty nines do not fit, so they become the largest qint64, or the smallest with a minus
    // sign in front.
    return code.startsWith(u'-') ? std::numeric_limits<qint64>::min()
                                 : std::numeric_limits<qint64>::max();
}

}  // namespace

const QHash<QString, QColor>& MapStyle::jmaColors() {
    static const QHash<QString, QColor> table = [] {
        QHash<QString, QColor> built;
        for (const auto& [code, color] : jma_palette::kJmaColorByCode) {
            built.insert(code.toString(), color);
        }
        return built;
    }();
    return table;
}

const QHash<QString, QColor>& MapStyle::intensityColors() {
    static const QHash<QString, QColor> table = [] {
        QHash<QString, QColor> built;
        for (int level = 0; level <= 12; ++level) {
            built.insert(QString::number(level),
                         jma_palette::jmaToneForApproximateLevel(level).fill);
        }
        return built;
    }();
    return table;
}

const QHash<QString, QColor>& MapStyle::tsunamiLevelColors() {
    static const QHash<QString, QColor> table =
        rankTable({{u"红色", 4}, {u"橙色", 3}, {u"黄色", 2}, {u"蓝色", 1}, {u"解除", 0}});
    return table;
}

const QHash<QString, QColor>& MapStyle::tsunamiGradeColors() {
    static const QHash<QString, QColor> table =
        rankTable({{u"MajorWarning", 4}, {u"Warning", 3}, {u"Watch", 2}, {u"Forecast", 1}});
    return table;
}

QColor MapStyle::tsunamiDefault() {
    return tsunami_palette::tsunamiAccentForRank(1);
}

QColor MapStyle::textColorForCode(const QString& code) {
    // A code the JMA table knows wins over reading the same text as a number; a text that is
    // neither gets white.
    if (const JmaColorTone* tone = jma_palette::jmaToneForCode(code)) {
        return tone->ink;
    }
    if (const auto level = wholeNumber(code)) {
        return jma_palette::jmaToneForApproximateLevel(*level).ink;
    }
    return QColor(Qt::white);
}

std::optional<QColor> MapStyle::stationDotColor(double value) {
    // The index is tested before it is decremented, so the unsigned counter reaches 0 without
    // wrapping.
    for (std::size_t i = kStationRamp.size(); i-- > 0;) {
        if (kStationRamp[i].lowerBound <= value) {
            return stationStepColors()[i];
        }
    }
    return std::nullopt;
}

double MapStyle::stationScaleForZoom(double zoom) {
    // NaN and both infinities share the scale of zoom 11 and above.
    if (!std::isfinite(zoom) || zoom >= 11) {
        return 1.35;
    }
    if (zoom <= 3) {
        return 0.5;
    }
    // Rises evenly from 0.5 at zoom 3 to 1.35 at zoom 11, meeting both fixed values without a
    // jump; zoom 7 gives 0.5 + 4 / 8 * 0.85 = 0.925.
    return 0.5 + (zoom - 3) / 8 * 0.85;
}

}  // namespace varnek
