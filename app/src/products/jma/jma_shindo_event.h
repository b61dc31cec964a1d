#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace varnek {

class EpicenterRegions;

struct JmaColorTone;

// One hypocentre of the JMA seismic-intensity database.
struct JmaShindoEvent {
    QString id{};
    std::optional<QDateTime> timeJst{};  // the database's JST wall-clock time
    QString name{};                      // epicentre name
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    QString depthRaw{};  // depth as the database writes it
    std::optional<double> magnitude{};
    std::optional<QString> maxChar{};  // database code of the maximum intensity
    QString maxLabel{};
    std::optional<QString> areaMaxChar{};
    QString latText{};
    QString lonText{};

    // Before the divided scale of 1996-10-01; false without a time.
    bool isOldScale() const;
    // "M6.3", "M7.0"; "不明" without a known magnitude.
    QString magnitudeText() const;
    // "1995/01/17 05:46"; the id without a time.
    QString dateText() const;
    // "1995/01/17 05:46:52"; the id without a time.
    QString fullTimeText() const;
    // The epicentre region's name in the interface language, else name.
    QString placeName(EpicenterRegions& regions) const;
    // The maximum intensity's display text ("5弱"); "-" without one.
    QString maxShort() const;
    // The palette tone of the maximum intensity; null without one.
    const JmaColorTone* maxTone() const;
    // "JmaShindoEvent(id, name, M7.3, 7)".
    QString toString() const;

    friend bool operator==(const JmaShindoEvent&, const JmaShindoEvent&) = default;
};

}  // namespace varnek
