/*
 * Thins concatenated report lists in two passes. The first gathers CENC-family reports into
 * clusters and picks one winner from each; the second walks the winners, then the other reports in
 * input order, and keeps the first holder of each place-time key. The keys are worked out
 * beforehand by dedupKeyOf and the passes move only pointers, so the keys must last through the
 * call and the events as long as its result.
 */
#include "services/aggregation/joho_dedup.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "clock/iso_time.h"
#include "models/earthquake_event.h"

namespace varnek::joho_dedup {
namespace {

constexpr double kClusterDegrees = 0.5;
constexpr qint64 kClusterMinutes = 10;
constexpr double kClusterDepthKm = 10.0;
constexpr qint64 kMsPerMinute = 60'000;

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// An ISO text cut to the minute; shorter texts stand whole.
QString minuteStamp(const QString& time) {
    // Date, "T", hour and minute fill 16 characters, so seconds and whatever follows them drop
    // out.
    return time.size() >= 16 ? time.left(16) : time;
}

// Finer than placeTimeKey by the depth, so reports of one cluster that differ in depth stay
// separate candidates in winnerOf.
QString cencKey(const EarthquakeEvent& event) {
    return event.hypoCenter + QLatin1Char('_') + twoDecimals(event.latitude) + QLatin1Char('_') +
           twoDecimals(event.longitude) + QLatin1Char('_') +
           QString::number(event.depthKm, 'f', 1) + QLatin1Char('_') +
           minuteStamp(event.originTime);
}

// Compares rounded texts, not distances: latitudes 30.001 and 30.004 both give "30.00", while
// 30.004 and 30.006 give different keys.
QString placeTimeKey(const EarthquakeEvent& event) {
    return event.hypoCenter + QLatin1Char('_') + twoDecimals(event.latitude) + QLatin1Char('_') +
           twoDecimals(event.longitude) + QLatin1Char('_') + minuteStamp(event.originTime);
}

// Borrows everything it points to. The place-time key travels along so that the winner's key need
// not be built again.
struct CencMember {
    const EarthquakeEvent* event;
    std::optional<qint64> originMs;
    const QString* placeTime;
};

// NaN differences compare false, so they are never close.
bool isClose(const CencMember& a, const CencMember& b) {
    if (!(std::abs(a.event->latitude - b.event->latitude) <= kClusterDegrees) ||
        !(std::abs(a.event->longitude - b.event->longitude) <= kClusterDegrees) ||
        !(std::abs(a.event->depthKm - b.event->depthKm) <= kClusterDepthKm)) {
        return false;
    }
    // Times that do not parse count as the same minute; whole minutes truncate toward zero.
    const qint64 minutes =
        a.originMs && b.originMs ? (*a.originMs - *b.originMs) / kMsPerMinute : 0;
    // Truncation stretches the limit by almost a minute: 10 min 59 s counts as 10 and still joins,
    // 11 min does not.
    return std::abs(minutes) <= kClusterMinutes;
}

// A formal report: magnitude-based, or not marked as automatic by its source.
bool isPreferred(const EarthquakeEvent& event) {
    const QString& name =
        event.sourceHypoCenter.isEmpty() ? event.hypoCenter : event.sourceHypoCenter;
    return event.condition == QStringLiteral("M") || !name.contains(QLatin1String("[A]"));
}

// The first of the latest origins.
const EarthquakeEvent* latestOf(const std::vector<const EarthquakeEvent*>& members) {
    const EarthquakeEvent* latest = members.front();
    for (const EarthquakeEvent* member : members) {
        // Origins compare as text, which follows time only while they share one format and zone.
        // On a tie the strict comparison leaves the earlier member in place.
        if (member->originTime > latest->originTime) {
            latest = member;
        }
    }
    return latest;
}

// Needs a cluster with at least one member. When no member is preferred, all of them compete.
const EarthquakeEvent* winnerOf(const std::vector<CencMember>& cluster) {
    if (cluster.size() == 1) {
        return cluster.front().event;
    }
    std::vector<const EarthquakeEvent*> preferred;
    std::vector<const EarthquakeEvent*> all;
    QSet<QString> keys;
    for (const CencMember& member : cluster) {
        all.push_back(member.event);
        if (!isPreferred(*member.event)) {
            continue;
        }
        // Of preferred reports with equal keys only the first competes, so a repeat that differs
        // just in its seconds cannot displace it.
        const QString key = cencKey(*member.event);
        if (!keys.contains(key)) {
            keys.insert(key);
            preferred.push_back(member.event);
        }
    }
    return latestOf(preferred.empty() ? all : preferred);
}

}  // namespace

bool isCencId(const EarthquakeEvent& event) {
    return event.id.contains(QLatin1String("CENC")) || event.id.contains(QLatin1String("CD.")) ||
           event.id.contains(QLatin1String("AU."));
}

DedupKey dedupKeyOf(const EarthquakeEvent& event) {
    const bool cenc = isCencId(event);
    return {.cenc = cenc,
            .originMs = cenc ? iso_time::parse(event.originTime) : std::nullopt,
            .placeTime = placeTimeKey(event)};
}

std::vector<const EarthquakeEvent*> deduplicateJoho(std::span<const DedupEntry> entries) {
    std::vector<std::vector<CencMember>> clusters;
    std::vector<const DedupEntry*> others;
    for (const DedupEntry& entry : entries) {
        if (!entry.key->cenc) {
            others.push_back(&entry);
            continue;
        }
        const CencMember member{entry.event, entry.key->originMs, &entry.key->placeTime};
        bool joined = false;
        for (std::vector<CencMember>& cluster : clusters) {
            // Only the first member is compared, so a cluster cannot creep along a chain: with
            // latitudes 30.0, 30.4 and 30.8, the second joins the first, but the third opens its
            // own cluster. A report close to several clusters joins the oldest.
            if (isClose(cluster.front(), member)) {
                cluster.push_back(member);
                joined = true;
                break;
            }
        }
        if (!joined) {
            clusters.push_back({member});
        }
    }

    std::vector<std::pair<const EarthquakeEvent*, const QString*>> candidates;
    candidates.reserve(clusters.size() + others.size());
    for (const std::vector<CencMember>& cluster : clusters) {
        const EarthquakeEvent* winner = winnerOf(cluster);
        // Finds the winner again by address to reach its key; the search succeeds because winnerOf
        // returns a member of this cluster.
        const auto member =
            std::find_if(cluster.begin(), cluster.end(),
                         [winner](const CencMember& m) { return m.event == winner; });
        candidates.emplace_back(winner, member->placeTime);
    }
    for (const DedupEntry* other : others) {
        candidates.emplace_back(other->event, &other->key->placeTime);
    }

    std::vector<const EarthquakeEvent*> kept;
    kept.reserve(candidates.size());
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(candidates.size()));
    // The order decides who survives: a cluster's winner comes before a report from outside the
    // family with the same key, which is then dropped.
    for (const auto& [candidate, placeTime] : candidates) {
        if (!seen.contains(*placeTime)) {
            seen.insert(*placeTime);
            kept.push_back(candidate);
        }
    }
    return kept;
}

QList<EarthquakeEvent> deduplicateJoho(const QList<EarthquakeEvent>& events) {
    std::vector<DedupKey> keys;
    keys.reserve(static_cast<std::size_t>(events.size()));
    for (const EarthquakeEvent& event : events) {
        keys.push_back(dedupKeyOf(event));
    }
    // Entries point into keys, so they are made only after that vector has stopped growing.
    std::vector<DedupEntry> entries;
    entries.reserve(keys.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        entries.push_back({&events[i], &keys[static_cast<std::size_t>(i)]});
    }
    QList<EarthquakeEvent> kept;
    for (const EarthquakeEvent* event : deduplicateJoho(entries)) {
        kept.append(*event);
    }
    return kept;
}

}  // namespace varnek::joho_dedup
