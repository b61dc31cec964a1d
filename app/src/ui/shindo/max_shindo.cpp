/*
 * Turns station readings into the values and strings of a maximum-intensity display.
 * summarizeMaxShindo() tracks its two maxima independently, so the intensity and the acceleration
 * may come from different stations. splitShindoCode() and formatMaxAccel() shape single values for
 * drawing, and none of the three keeps state between calls.
 */
#include "ui/shindo/max_shindo.h"

#include <cmath>

#include "models/station.h"

namespace varnek::max_shindo {
namespace {

constexpr double kAccelCapGal = 980.0;

// A later value replaces the current one only when strictly larger.
void keepLarger(std::optional<double>& current, double candidate) {
    if (!current || candidate > *current) {
        current = candidate;
    }
}

}  // namespace

std::optional<MaxShindoSummary> summarizeMaxShindo(const QList<Station>& stations) {
    std::optional<double> shindo;
    std::optional<double> pga;
    for (const Station& station : stations) {
        // NaN has to be kept out: once it were the current value, no comparison with it would be
        // true and later readings would be lost.
        if (station.shindo && std::isfinite(*station.shindo)) {
            keepLarger(shindo, *station.shindo);
        }
        if (station.pga && std::isfinite(*station.pga) && *station.pga >= 0.0) {
            keepLarger(pga, *station.pga);
        }
    }
    if (!shindo) {
        return std::nullopt;
    }
    return MaxShindoSummary{*shindo, pga};
}

ShindoCodeParts splitShindoCode(QStringView code) {
    if (code == u"1-") {
        return {QStringLiteral("0"), QString()};
    }
    // A code without room for a sign, such as "7" or an empty one, passes through unchanged, which
    // also keeps back() and first(1) within bounds.
    if (code.size() < 2) {
        return {code.toString(), QString()};
    }
    QString sign;
    if (code.back() == u'-') {
        sign = QString(QChar(0x2212));
    } else if (code.back() == u'+') {
        sign = QStringLiteral("+");
    }
    return {code.first(1).toString(), sign};
}

QString formatMaxAccel(std::optional<double> pga, const QString& over) {
    if (!pga || !std::isfinite(*pga)) {
        return QStringLiteral("—");
    }
    // Also turns -0 into 0, so nothing is written as "-0.0".
    const double gal = *pga > 0.0 ? *pga : 0.0;
    if (gal >= kAccelCapGal) {
        const QString gap = over == u"+" ? QString() : QStringLiteral(" ");
        return QStringLiteral("980 gal") + gap + over;
    }
    // For example 123.5 becomes "124 gal", while 99.94 goes to the last line and reads "99.9 gal".
    if (gal >= 100.0) {
        return QString::number(std::llround(gal)) + QStringLiteral(" gal");
    }
    return QString::number(gal, 'f', 1) + QStringLiteral(" gal");
}

}  // namespace varnek::max_shindo
