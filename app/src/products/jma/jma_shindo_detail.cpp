/*
 * Summarises one event's station map for display: counts per code, strongest code, prefecture
 * groups and map box. The results are computed anew on each call from the hypocentre and station
 * lists, which stay unchanged. Comparisons of strength rest on jmaShindoRank, and each method
 * settles for itself what a code outside that list means.
 */
#include "products/jma/jma_shindo_detail.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "products/jma/jma_shindo_codes.h"

namespace varnek {
namespace {

constexpr qsizetype kPrefCodeLength = 2;
// Shorter station codes carry no prefecture.
constexpr qsizetype kMinStationCodeLength = 4;
constexpr QStringView kNotInstrumentalMark = u"KOBE";

// A code outside the database's list is weaker than every listed one.
qsizetype strength(const QString& code) {
    // Listed ranks start at 0, so -1 lies below them all, and two unlisted codes tie.
    return jmaShindoRank(code).value_or(-1);
}

// Minimum and maximum that let a NaN through, so a bad coordinate shows.
double minOrNan(double a, double b) {
    // std::min alone would drop a NaN passed as its second argument, because a comparison with NaN
    // is false.
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : std::min(a, b);
}

double maxOrNan(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                          : std::max(a, b);
}

}  // namespace

QString JmaShindoPrefGroup::prefName() const {
    return lookUpJmaTable(kJmaPrefNames, prefCode).value_or(prefCode).toString();
}

std::optional<JmaShindoEvent> JmaShindoDetail::main() const {
    if (hypocenters.isEmpty()) {
        return std::nullopt;
    }
    return hypocenters.first();
}

bool JmaShindoDetail::sevenFromSurveyOnly() const {
    // A hypocentre without a maximum compares as an empty text, hence not as 7.
    if (hypocenters.isEmpty() || hypocenters.first().maxChar.value_or(QString()) != u"7") {
        return false;
    }
    return std::none_of(stations.begin(), stations.end(),
                        [](const JmaShindoStation& s) { return s.shindoChar == u"7"; });
}

bool JmaShindoDetail::hasOldScale() const {
    return std::any_of(stations.begin(), stations.end(),
                       [](const JmaShindoStation& s) { return jmaShindoIsOldScale(s.shindoChar); });
}

JmaShindoCharCounts JmaShindoDetail::countByChar() const {
    JmaShindoCharCounts counts;
    // Seeding with zeros fixes the order and keeps unseen codes in the result; codes outside the
    // list are appended later as they turn up.
    for (QStringView code : kJmaShindoCodes) {
        counts.append({code.toString(), 0});
    }
    for (const JmaShindoStation& station : stations) {
        const auto entry = std::find_if(counts.begin(), counts.end(), [&station](const auto& e) {
            return e.first == station.shindoChar;
        });
        if (entry == counts.end()) {
            counts.append({station.shindoChar, 1});
        } else {
            ++entry->second;
        }
    }
    return counts;
}

std::optional<QString> JmaShindoDetail::maxChar() const {
    std::optional<QString> strongest;
    qsizetype strongestRank = -1;
    for (const JmaShindoStation& station : stations) {
        const std::optional<qsizetype> rank = jmaShindoRank(station.shindoChar);
        // The start value of -1 lets "1", whose rank is 0, win when nothing stronger is present.
        if (rank && *rank > strongestRank) {
            strongestRank = *rank;
            strongest = station.shindoChar;
        }
    }
    return strongest;
}

QList<JmaShindoPrefGroup> JmaShindoDetail::groupByPref() const {
    QList<JmaShindoPrefGroup> groups;
    QHash<QString, qsizetype> groupByKey;
    for (const JmaShindoStation& station : stations) {
        const QString prefCode = station.code.size() >= kMinStationCodeLength
                                     ? station.code.left(kPrefCodeLength)
                                     : QString();
        // Prefecture and code together identify a group: a station code beginning with 53 and
        // intensity "7" give the key 53|7.
        const QString key = prefCode + u'|' + station.shindoChar;
        const auto known = groupByKey.constFind(key);
        if (known != groupByKey.constEnd()) {
            groups[*known].stations.append(station);
            continue;
        }
        // The size before the append is the index the new group is about to get, so the insert has
        // to come first.
        groupByKey.insert(key, groups.size());
        groups.append({prefCode, station.shindoChar, {station}});
    }
    // Sorting waits until every station is placed, since it makes the indices in groupByKey stale.
    // Being stable, it leaves groups of one prefecture with unlisted codes in order of appearance.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const JmaShindoPrefGroup& a, const JmaShindoPrefGroup& b) {
                         if (a.prefCode != b.prefCode) {
                             return a.prefCode < b.prefCode;
                         }
                         return strength(a.shindoChar) > strength(b.shindoChar);
                     });
    return groups;
}

std::optional<JmaShindoBounds> JmaShindoDetail::bounds() const {
    JmaShindoBounds box{90.0, 180.0, -90.0, -180.0};
    // A flag records whether a point was met; testing the box for inversion would fail on NaN
    // sides, which have to be returned.
    bool anyPoint = false;
    const auto widen = [&box, &anyPoint](double latitude, double longitude) {
        box.south = minOrNan(box.south, latitude);
        box.north = maxOrNan(box.north, latitude);
        box.west = minOrNan(box.west, longitude);
        box.east = maxOrNan(box.east, longitude);
        anyPoint = true;
    };
    for (const JmaShindoEvent& hypocenter : hypocenters) {
        // A hypocentre with one coordinate missing is skipped whole.
        if (hypocenter.latitude && hypocenter.longitude) {
            widen(*hypocenter.latitude, *hypocenter.longitude);
        }
    }
    for (const JmaShindoStation& station : stations) {
        if (station.mark != kNotInstrumentalMark) {
            widen(station.latitude, station.longitude);
        }
    }
    if (!anyPoint) {
        return std::nullopt;
    }
    return box;
}

}  // namespace varnek
