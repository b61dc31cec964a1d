#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace varnek {

// One entry of an intensity threshold picker. Labels are fixed texts that
// read the same in every interface language.
struct ShindoChoice {
    double value = 0.0;  // instrumental intensity threshold
    QStringView label{};

    // The class code of the value by the palette's ladder; nothing below -0.5.
    std::optional<QStringView> iconName() const;
    // "ShindoChoice(4.5, 震度 5 弱)".
    QString toString() const;

    // Choices are the same when their values are; the label is not compared.
    friend bool operator==(const ShindoChoice& a, const ShindoChoice& b) {
        return a.value == b.value;
    }
};

// The thresholds of the alert sounds.
inline constexpr std::array<ShindoChoice, 9> kShindoChoices{{
    {1.0, u"震度 1"},
    {2.0, u"震度 2"},
    {3.0, u"震度 3"},
    {4.0, u"震度 4"},
    {4.5, u"震度 5 弱"},
    {5.0, u"震度 5 強"},
    {5.5, u"震度 6 弱"},
    {6.0, u"震度 6 強"},
    {6.5, u"震度 7"},
}};

// The minimum station intensity drawn on the map.
inline constexpr std::array<ShindoChoice, 12> kShindoFilterChoices{{
    {-3.0, u"全部显示"},
    {-1.0, u"震度 -1 以上"},
    {0.0, u"震度 0 以上"},
    kShindoChoices[0],
    kShindoChoices[1],
    kShindoChoices[2],
    kShindoChoices[3],
    kShindoChoices[4],
    kShindoChoices[5],
    kShindoChoices[6],
    kShindoChoices[7],
    kShindoChoices[8],
}};

// The choice of exactly this value, else the nearest one.
ShindoChoice shindoChoiceOf(std::span<const ShindoChoice> choices, double value);

// The choice nearest to the value, the earlier one on ties; an empty list
// gives a choice of value 0 with an empty label.
ShindoChoice nearestShindoChoice(std::span<const ShindoChoice> choices, double value);

}  // namespace varnek
