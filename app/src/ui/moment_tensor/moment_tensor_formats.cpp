/*
 * Turns the optional numbers and times of a moment-tensor solution into display text, and its
 * decomposition shares into whole-number bar weights. Optionals are tested before they are read,
 * so a solution with gaps can be passed in as it is. Rounding is left to
 * formatting::fixedDecimals, and the two time functions share localTimeText. The language comes
 * from the global gCurrentAppLocale at the moment of the call, so a text made before a language
 * change keeps its old language until it is made again.
 */
#include "ui/moment_tensor/moment_tensor_formats.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "l10n/app_locale.h"
#include "products/moment_tensor_solution.h"
#include "texts/formatting.h"
#include "ui/moment_tensor/moment_tensor_texts.h"

namespace varnek::moment_tensor_formats {

namespace {

QString fixedOrMissing(std::optional<double> value, int decimals) {
    return value ? formatting::fixedDecimals(*value, decimals) : kMissing.toString();
}

TextLanguage momentTensorInterfaceLanguage() {
    return textLanguageOf(gCurrentAppLocale.languageCode);
}

QString localTimeMark() {
    return moment_tensor_texts::kLocalTimeMark.in(momentTensorInterfaceLanguage()).toString();
}

// Converts from whatever time zone the instant carries: 13:22 UTC reads 22:22 on a computer set to
// UTC+9.
QString localTimeText(const QDateTime& instant, const QString& pattern) {
    // The C locale keeps the digits ASCII whatever the system's locale.
    return QLocale::c().toString(instant.toLocalTime(), pattern) + localTimeMark();
}

}  // namespace

QString f1(std::optional<double> value) {
    return fixedOrMissing(value, 1);
}

QString deg(std::optional<double> value) {
    return value ? formatting::fixedDecimals(*value, 0) + u'°' : kMissing.toString();
}

QString km(std::optional<double> value) {
    return value ? formatting::fixedDecimals(*value, 1) + QStringLiteral(" km")
                 : kMissing.toString();
}

QString latLon(std::optional<double> latitude, std::optional<double> longitude) {
    // A single coordinate names no place, so one missing half drops the pair.
    if (!latitude || !longitude) {
        return kMissing.toString();
    }
    return formatting::fixedDecimals(*latitude, 2) + QStringLiteral("°, ") +
           formatting::fixedDecimals(*longitude, 2) + u'°';
}

QString pct(std::optional<double> value) {
    return value ? formatting::fixedDecimals(*value, 0) + u'%' : kMissing.toString();
}

QString m0(const MomentTensorSolution& solution) {
    if (!solution.m0) {
        return kMissing.toString();
    }
    const QString mantissa = formatting::fixedDecimals(*solution.m0, 2);
    // The unit goes together with the power of ten, since the mantissa alone is not an amount in
    // N·m.
    if (!solution.m0Exponent) {
        return mantissa;
    }
    return mantissa + QStringLiteral(" × 10^") + QString::number(*solution.m0Exponent) +
           QStringLiteral(" N·m");
}

QString eigen(const MomentTensorSolution& solution) {
    // One missing eigenvalue drops all three, unlike components, which keeps a place for each gap.
    if (!solution.pValue || !solution.tValue || !solution.nValue) {
        return kMissing.toString();
    }
    QString text = QStringList{formatting::fixedDecimals(*solution.pValue, 2),
                               formatting::fixedDecimals(*solution.tValue, 2),
                               formatting::fixedDecimals(*solution.nValue, 2)}
                       .join(QStringLiteral(" / "));
    // One exponent serves all three values, so it is written once, after the last of them.
    if (solution.axisExponent) {
        text += QStringLiteral(" ×10^") + QString::number(*solution.axisExponent);
    }
    return text;
}

QString axis(std::optional<double> azimuth, std::optional<double> plunge) {
    if (!azimuth || !plunge) {
        return kMissing.toString();
    }
    // The degree signs stand in the template, so bare numbers go in here rather than the result of
    // deg.
    return moment_tensor_texts::kAxisValues.in(momentTensorInterfaceLanguage())
        .toString()
        .arg(formatting::fixedDecimals(*azimuth, 0), formatting::fixedDecimals(*plunge, 0));
}

QString fullTime(const std::optional<QDateTime>& instant) {
    if (!instant) {
        return kMissing.toString();
    }
    return localTimeText(*instant, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString shortTime(const std::optional<QDateTime>& instant) {
    if (!instant) {
        return moment_tensor_texts::kTimeUnknown.in(momentTensorInterfaceLanguage()).toString();
    }
    return localTimeText(*instant, QStringLiteral("MM-dd HH:mm"));
}

QString components(const MomentTensorSolution& solution) {
    QStringList parts;
    for (const std::optional<double>& value :
         {solution.mrr, solution.mtt, solution.mpp, solution.mrt, solution.mrp, solution.mtp}) {
        // A missing component still takes its place, so the six positions keep matching the
        // rr/tt/pp/rt/rp/tp label.
        parts << fixedOrMissing(value, 2);
    }
    return parts.join(QStringLiteral(" / "));
}

// The order of the tests matters, and the limits themselves count as inside. Plunges of P 60 and T
// 10 give "正断型", P 10 and T 70 give "逆冲型", P 10 and T 20 give "走滑型", and P 40 and T 30 pass every
// test and end as "斜滑型".
QString mechanismLabel(std::optional<double> pPlunge, std::optional<double> tPlunge) {
    if (!pPlunge || !tPlunge) {
        return QStringLiteral("未知");
    }
    if (*pPlunge >= 52) {
        return QStringLiteral("正断型");
    }
    if (*tPlunge >= 52) {
        return QStringLiteral("逆冲型");
    }
    if (*pPlunge <= 25 && *tPlunge <= 25) {
        return QStringLiteral("走滑型");
    }
    return QStringLiteral("斜滑型");
}

// The weights are proportions and are not scaled to a fixed total: shares of 87.5, 12.5 and none
// give 8750, 1250 and 0, and a share of -12 counts as 0.
std::optional<std::array<int, 3>> decompositionWeights(std::optional<double> dc,
                                                       std::optional<double> clvd,
                                                       std::optional<double> iso) {
    std::array<double, 3> clamped{};
    std::array<int, 3> weights{};
    double sum = 0;
    int weightSum = 0;
    const std::array<std::optional<double>, 3> shares{dc, clvd, iso};
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const double share = shares[i].value_or(0.0);
        // A share that is not a number counts as missing.
        clamped[i] = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 100.0);
        sum += clamped[i];
        // The factor of 100 keeps two decimals of a share in an int, so 33.33 becomes 3333. No
        // weight can pass 10000.
        weights[i] = int(std::round(clamped[i] * 100));
        weightSum += weights[i];
    }
    // The second test catches shares too small to draw: a lone 0.004 has a sum above 0 but rounds
    // to a weight of 0.
    if (sum <= 0 || weightSum == 0) {
        return std::nullopt;
    }
    return weights;
}

}  // namespace varnek::moment_tensor_formats
