#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace varnek {

// One row of a tsunami table; a field a bulletin has nothing for is "".
struct TsunamiTableRow {
    QString area{};
    QString station{};
    QString day{};     // "1日", or "01/05" for NOAA
    QString period{};  // "午前", "午後" or "UTC"
    QString time{};    // "16:22", or the arrival text when it holds no clock time
    QString height{};
    QString unit{};
    QString condition{};

    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TsunamiTableRow&, const TsunamiTableRow&) = default;
};

// The rows of one alert level.
struct TsunamiGroup {
    QString label{};
    QString colorHex{};   // "#RRGGBB" fill
    QString accentHex{};  // "#RRGGBB"
    QList<TsunamiTableRow> rows{};

    QColor color() const;
    QColor accent() const;
    // Dark text reads on the fill.
    bool darkText() const;

    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TsunamiGroup&, const TsunamiGroup&) = default;
};

// The display form of one tsunami bulletin, strongest level first. The home
// summary sends its JSON form.
struct TsunamiTable {
    QList<TsunamiGroup> groups{};
    QString left{};       // header of the arrival column
    QString right{};      // header of the height column
    QString source{};     // source label shown with the table
    QString emptyText{};  // shown when no group has rows; not sent

    // Every row of every group, in group order.
    QList<TsunamiTableRow> rows() const;
    bool isEmpty() const;

    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TsunamiTable&, const TsunamiTable&) = default;
};

}  // namespace varnek
