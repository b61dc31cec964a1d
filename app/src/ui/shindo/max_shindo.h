#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace varnek {

struct Station;

// What the maximum-intensity card shows of a station list.
struct MaxShindoSummary {
    double shindo = 0.0;          // largest finite station intensity
    std::optional<double> pga{};  // largest finite, non-negative acceleration, gal

    friend bool operator==(const MaxShindoSummary&, const MaxShindoSummary&) = default;
};

// A class code split for display: "6-" is "6" with U+2212 as its sign.
struct ShindoCodeParts {
    QString digit{};
    QString sign{};

    friend bool operator==(const ShindoCodeParts&, const ShindoCodeParts&) = default;
};

namespace max_shindo {

// Nothing unless some station has a finite intensity; the acceleration runs
// over every station, also those without an intensity.
std::optional<MaxShindoSummary> summarizeMaxShindo(const QList<Station>& stations);

// "1-" is shown as "0" without a sign.
ShindoCodeParts splitShindoCode(QStringView code);

// The peak acceleration in gal: one decimal below 100, whole from 100, and from
// 980 on "980 gal" with the interface language's "or more" word `over`
// ("+" joins without a space). "—" when there is no finite value.
QString formatMaxAccel(std::optional<double> pga, const QString& over);

}  // namespace max_shindo
}  // namespace varnek
