#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "io/enum_names.h"
#include "models/lat_lng.h"

namespace varnek {

enum class TyphoonGrade { td, ts, sts, ty, sty, superTy, unknown };

template <>
struct EnumNames<TyphoonGrade> {
    static constexpr QStringView kType = u"TyphoonGrade";
    static constexpr std::array<QStringView, 7> kNames{u"td",  u"ts",      u"sts",    u"ty",
                                                       u"sty", u"superTy", u"unknown"};
};

// Wind radii of one wind force per quadrant, km; feeds list them as
// north-east, south-east, north-west, south-west.
struct WindRadii {
    double ne = 0.0;
    double se = 0.0;
    double nw = 0.0;
    double sw = 0.0;

    double max() const;
    double min() const;
};

struct TyphoonForecastPoint {
    QDateTime time{};
    LatLng position{};
    TyphoonGrade grade = TyphoonGrade::unknown;
    std::optional<int> power{};        // wind force
    std::optional<double> speed{};     // maximum wind, m/s
    std::optional<double> pressure{};  // hPa
};

// One agency's forecast from a track point.
struct TyphoonForecast {
    QString agency{};  // the agency's Chinese short name
    QList<TyphoonForecastPoint> points{};
    std::optional<QDateTime> issuedAt{};
};

struct TyphoonPoint {
    QDateTime time{};
    LatLng position{};
    TyphoonGrade grade = TyphoonGrade::unknown;
    std::optional<int> power{};         // wind force
    std::optional<double> speed{};      // maximum wind, m/s
    std::optional<double> pressure{};   // hPa
    std::optional<double> moveSpeed{};  // km/h
    std::optional<QString> moveDirection{};
    std::optional<WindRadii> radius7{};
    std::optional<WindRadii> radius10{};
    std::optional<WindRadii> radius12{};
    QList<TyphoonForecast> forecasts{};
};

struct TyphoonLanding {
    LatLng position{};
    std::optional<QDateTime> time{};
    QString address{};
    QString info{};
};

// One track. The typhoon service never builds one without points.
struct Typhoon {
    QString name{};
    std::optional<QString> enName{};
    bool isActive = false;
    QList<TyphoonPoint> points{};  // oldest first
    QList<TyphoonLanding> landings{};

    // The newest point; the track must not be empty.
    const TyphoonPoint& latest() const;
};

// One entry of the typhoon list.
struct TyphoonBrief {
    QString id{};  // year and number, "202403"
    QString name{};
    std::optional<QString> enName{};
    std::optional<QDateTime> start{};
    std::optional<QDateTime> end{};
    bool isActive = false;

    // The number of the year's typhoon, from a six-character id.
    std::optional<int> number() const;
    // Named, not a plain tropical depression.
    bool isNamed() const;
};

namespace typhoon {

// The instant in Beijing time (UTC+8) as "MM-dd HH:mm", with withYear as
// "yyyy-MM-dd HH:mm".
QString formatBeijing(const QDateTime& time, bool withYear = false);

}  // namespace typhoon
}  // namespace varnek
