#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

class EpicenterRegions;

// One event of the CENC catalogue.
struct CencEvent {
    qint64 id = 0;
    QDateTime originAt{};  // origin + 8 h marked as UTC: its calendar fields read as Beijing time
    QString location{};
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> depthKm{};
    std::optional<double> magnitude{};

    // Reads {"id", "originAt" (epoch ms), "location", "latitude", "longitude",
    // "depthKm" (or null), "magnitude" (or null), "magType"}; throws FormatError.
    static CencEvent fromFeed(const nlohmann::json& json);

    // "12.3 km"; "不明" without a depth.
    QString depthText() const;
    // "M5.8"; "不明" without a magnitude.
    QString magnitudeText() const;
    // "01/01 08:00" in Beijing time.
    QString timeText() const;
    // "1970/01/01 08:00:00" in Beijing time.
    QString fullTimeText() const;
    // The epicentre region's name in the interface language, else location.
    QString placeName(EpicenterRegions& regions) const;
    // "CencEvent(1, 四川, M5.8)".
    QString toString() const;

    friend bool operator==(const CencEvent&, const CencEvent&) = default;
};

}  // namespace varnek
