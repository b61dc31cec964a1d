#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

#include "io/enum_names.h"
#include "models/lat_lng.h"

namespace varnek {

// Order of search results.
enum class JmaShindoSort { newest, oldest, maxIntensity, magnitude };
// How counts are aggregated; `automatic` is the database's "auto" (a C++ keyword).
enum class JmaShindoComp { automatic, daily, monthly, yearly };

template <>
struct EnumNames<JmaShindoSort> {
    static constexpr QStringView kType = u"JmaShindoSort";
    static constexpr std::array<QStringView, 4> kNames{u"newest", u"oldest", u"maxIntensity",
                                                       u"magnitude"};
};
template <>
struct EnumNames<JmaShindoComp> {
    static constexpr QStringView kType = u"JmaShindoComp";
    static constexpr std::array<QStringView, 4> kNames{u"auto", u"daily", u"monthly", u"yearly"};
};

// A search of the JMA seismic-intensity database.
struct JmaShindoQuery {
    // The values a copy replaces; there is none for polygon.
    struct Changes {
        std::optional<QStringList> cities{};
        std::optional<JmaShindoComp> comp{};
        std::optional<QStringList> epicenters{};
        std::optional<QDateTime> from{};
        std::optional<qint64> maxDepth{};
        std::optional<QString> maxInt{};
        std::optional<double> maxMag{};
        std::optional<qint64> minDepth{};
        std::optional<double> minMag{};
        std::optional<QString> obsInt{};
        std::optional<QStringList> prefectures{};
        std::optional<JmaShindoSort> sort{};
        std::optional<QStringList> stations{};
        std::optional<QDateTime> to{};
    };

    QDateTime from{};
    QDateTime to{};
    double minMag = 0.0;
    double maxMag = 0.0;
    qint64 minDepth = 0;  // km
    qint64 maxDepth = 0;  // km
    // Area filters: entries of the database's master data.
    QStringList epicenters{};
    QStringList prefectures{};
    QStringList cities{};
    QStringList stations{};
    QString obsInt{};  // lowest intensity code observed at a selected area
    QString maxInt{};  // lowest maximum intensity code of the event
    JmaShindoSort sort = JmaShindoSort::newest;
    JmaShindoComp comp = JmaShindoComp::automatic;
    QList<LatLng> polygon{};  // a drawn search area; empty when none

    // A copy with the given values replaced; the drawn polygon is never carried over.
    JmaShindoQuery copyWith(const Changes& changes) const;
    JmaShindoQuery copyWith() const { return copyWith(Changes{}); }
    // A prefecture, city or station filter is set (epicentres do not count).
    bool hasArea() const;

    friend bool operator==(const JmaShindoQuery&, const JmaShindoQuery&) = default;
};

}  // namespace varnek
