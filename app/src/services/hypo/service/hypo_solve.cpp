/*
 * Turns a set of picks into a hypocentre estimate and manages the events that carry one.
 * solveEvent drives the rest: it refreshes the pick qualities, sorts the picks by onset, runs the
 * estimator together with nearby quiet stations, and passes the result through gate, a drift check
 * and the detector. A pool result that also satisfies reportFirst becomes an event in promote,
 * while an event whose detector goes off after a rejection returns its picks through dissolve.
 * Fits are matched to picks by index, so the sorted order must be kept from the solve to
 * expelOutliers.
 */
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/hypo/estimator/pick_attention.h"
#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"
#include "services/hypo/tracker/hypo_scoring.h"

namespace varnek {

namespace {

// From this age of a pick on, its best coherence is remembered and its quality can no longer fall
// below it.
constexpr double kSettleAfterS = 16.0;
constexpr double kWorkingMinQuality = 0.3;
constexpr int kMinWorkingPicks = 4;
constexpr int kFreshEveryPoolSolves = 5;
constexpr int kFreshAfterWeakSolves = 3;
constexpr double kDriftKm = 30.0;
constexpr double kDriftSignificanceShare = 0.7;
constexpr double kConfirmedQuality = 0.6;
// While this many events are active, reportFirst refuses another one and the picks stay in the
// pool.
constexpr std::size_t kMaxActiveEvents = 4;
constexpr double kTrailS = 12.0;
constexpr double kStableAfterS = 5.0;
constexpr int kExpelMinInliers = 8;
constexpr qsizetype kMaxQuietStations = 150;
constexpr double kQuietMarginKm = 250.0;

QDateTime instantOf(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0));
}

QString fixed(double value, int digits) {
    return QString::number(value, 'f', digits);
}

// Phase 2 marks an outlier. An index without a fit does not count as an inlier either.
bool isInlier(const HypoResult& result, qsizetype index) {
    return index < result.fits.size() && result.fits[index].phase != 2;
}

}  // namespace

// Rates each pick by how well the neighbouring stations agree with its onset. A young pick's
// quality can go down again; after 16 s it keeps its best value, so a coherence of 0.7 that later
// drops to 0.4 still gives 0.7. A pick whose station is no longer tracked keeps its last quality.
void HypoService::refreshQualities(Event& event, double now) {
    const StationTracker& tracker = m_core->tracker;
    for (PoolPick& pick : event.picks) {
        const StationTrack* track = tracker.track(pick.key);
        if (!track) {
            continue;
        }
        std::vector<std::pair<StationTrackView, double>> views;
        for (const TrackNeighbor& neighbour : tracker.neighbors(*track)) {
            const StationTrack& other = *neighbour.track;
            views.emplace_back(StationTrackView{.cusum = other.cusum,
                                                .triggered = other.state != TrackState::quiet,
                                                .onsetT = other.onsetT,
                                                .onsetErrS = other.onsetErrS,
                                                .peakCusum = other.peakCusum},
                               neighbour.distanceKm);
        }
        const double c = pick_attention::coherenceOf(views, now, pick.onsetT, pick.onsetErrS);
        if (now - pick.onsetT >= kSettleAfterS) {
            pick.settledCoherence = std::max(pick.settledCoherence, c);
        }
        pick.quality = std::max(c, pick.settledCoherence);
    }
}

// A given selection is used as it stands, with the qualities it had when it was copied. A promoted
// event leaves out picks below 0.3 as long as four remain; otherwise it works with all of its
// picks, as the pool does.
std::vector<HypoService::PoolPick> HypoService::workingPicks(
    const Event& event, const std::optional<std::vector<PoolPick>>& only) const {
    if (only) {
        return *only;
    }
    std::vector<PoolPick> picks = event.picks.values();
    if (event.promoted) {
        std::vector<PoolPick> trusted;
        std::ranges::copy_if(picks, std::back_inserter(trusted), [](const PoolPick& pick) {
            return pick.quality >= kWorkingMinQuality;
        });
        if (qsizetype(trusted.size()) >= kMinWorkingPicks) {
            return trusted;
        }
    }
    return picks;
}

// Returns true only when a new estimate has been stored; the other exits keep the previous one.
// The order of the steps matters, because each check relies on state that the ones before it have
// updated.
bool HypoService::solveEvent(const EventPtr& target, qint64 wallMs, double now,
                             const std::optional<std::vector<PoolPick>>& only) {
    // A pointer of its own keeps the event alive if dissolve erases it, and can be turned to the
    // promoted event without touching the caller's.
    EventPtr event = target;
    const double startS = m_stopwatch();
    // Saved before it is overwritten, since the detector needs the time between two solves.
    const double prevSolveT = event->lastSolveT;
    event->lastSolveT = now;
    refreshQualities(*event, now);
    std::vector<PoolPick> picks = workingPicks(*event, only);
    std::ranges::stable_sort(picks, {}, &PoolPick::onsetT);
    if (picks.empty()) {
        return false;
    }
    const double ref = picks.front().onsetT;
    QList<HypoTrigger> triggers;
    for (const PoolPick& pick : picks) {
        triggers.append(toTrigger(pick, ref));
    }
    HypoInput input{.triggers = triggers, .quiet = quietNear(triggers), .nowRel = now - ref};
    // A fresh solve is asked for when there is no seed, at every fifth solve of the pool (counts
    // 0, 5, 10), and for a promoted event after three weak solves in a row. This keeps a poor seed
    // from being followed for good.
    const bool fresh = !event->seed ||
                       (!event->promoted && event->solveCount % kFreshEveryPoolSolves == 0) ||
                       (event->promoted && event->weakStreak >= kFreshAfterWeakSolves);
    const std::optional<HypoResult> solved = m_core->estimator.solve(input, fresh, event->seed);
    ++event->solveCount;
    const double elapsedS = m_stopwatch() - startS;
    const qsizetype pickCount = event->picks.size();
    // New picks shorten the wait from 2 s to 1 s, while a slow solve stretches it: 0.8 s of work
    // gives 3.2 s. It is set before the result is looked at, so failed solves are spaced out too.
    const double interval = std::max(pickCount > event->lastPickCount ? 1.0 : 2.0, 4.0 * elapsedS);
    event->nextSolveT = now + interval;
    event->lastPickCount = pickCount;
    if (!solved) {
        return false;
    }
    const HypoResult& result = *solved;
    // With 10 triggers, 5 inliers end the weak streak and 4 extend it.
    event->weakStreak =
        result.inlierCount >= 0.5 * double(triggers.size()) ? 0 : event->weakStreak + 1;
    const std::optional<QString> reason = gate(result, triggers);
    const double dt = std::isnan(prevSolveT) ? 1.0 : now - prevSolveT;
    if (reason) {
        event->status = *reason;
        // A rejected result counts as zero evidence over the elapsed time. A promoted event
        // survives this until its detector goes off; the pool loses its seed at once, so its next
        // solve starts fresh.
        event->detector.update(0.0, dt);
        if (event->promoted && !event->detector.on) {
            dissolve(event);
        } else if (!event->promoted) {
            event->seed.reset();
        }
        return false;
    }
    event->status.clear();
    if (event->promoted && event->estimate && event->bestSig > 0.0) {
        // Measured from the most significant solution so far, not from the last one. With a best
        // significance of 50, a result 40 km away needs at least 35; below that the old estimate,
        // seed and detector value stay.
        const double d =
            flat_earth::distanceKm(event->bestLat, event->bestLon, result.lat, result.lon);
        if (d > kDriftKm && result.significance < kDriftSignificanceShare * event->bestSig) {
            ++event->weakStreak;
            event->status =
                QStringLiteral("解漂移 %1 km 且显著性下降，沿用上一轮").arg(fixed(d, 0));
            return false;
        }
    }
    if (result.significance > event->bestSig) {
        event->bestSig = result.significance;
        event->bestLat = result.lat;
        event->bestLon = result.lon;
    }
    // Detector and seed are updated before the promotion below, because promote copies both from
    // the pool into the new event.
    event->detector.update(
        hypo_scoring::detectionInstant(result.effectivePicks, result.significance), dt);
    event->seed = HypoSeed{result.lat, result.lon, result.depthKm};
    if (!event->detector.on) {
        return false;
    }
    // An event that is not promoted is the pool, which never gets an estimate itself. After
    // promote the pointer leads to the new event, and the estimate is stored there.
    if (!event->promoted) {
        if (!reportFirst(picks, result, ref)) {
            return false;
        }
        event = promote(picks, result, ref);
    }
    HypoEstimate estimate =
        buildEstimate(*event, result, triggers, input.quiet.size(), ref, wallMs, now);
    event->estimate = std::move(estimate);
    expelOutliers(*event, picks, result, now);
    return true;
}

// Decides whether a pool result may become an event. Once other events exist the demands rise from
// 4 to 8 confirmed inliers and from 10 to 40 in significance, since stray picks of a running event
// could otherwise pass as a second one. A result that belongs to an existing event gives its picks
// to that event and is refused here.
bool HypoService::reportFirst(const std::vector<PoolPick>& picks, const HypoResult& result,
                              double ref) {
    Core& core = *m_core;
    Event& pool = *core.pool;
    if (core.events.size() >= kMaxActiveEvents) {
        return false;
    }
    int confirmed = 0;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        if (isInlier(result, qsizetype(i)) && picks[i].quality >= kConfirmedQuality) {
            ++confirmed;
        }
    }
    const bool others = !core.events.empty();
    if (confirmed < (others ? 8 : 4) || result.horizontalError > 150.0 ||
        result.significance < (others ? 40.0 : 10.0)) {
        pool.status = QStringLiteral("首报条件不足（印证内点 %1，误差 %2 km）")
                          .arg(confirmed)
                          .arg(fixed(result.horizontalError, 0));
        return false;
    }
    if (others && absorbedByExisting(picks, result)) {
        return false;
    }
    if (const EventPtr duplicate = duplicateOf(result, ref)) {
        // All picks of the solve leave the pool, outliers included. Where the event already holds
        // a pick of the station, its own is kept.
        for (const PoolPick& pick : picks) {
            if (!duplicate->picks.contains(pick.key)) {
                duplicate->picks.put(pick);
            }
            pool.picks.remove(pick.key);
        }
        // Makes the event due in the next cycle whatever its interval, so that the added picks are
        // used soon.
        duplicate->nextSolveT = -std::numeric_limits<double>::infinity();
        pool.detector.reset();
        pool.seed.reset();
        return false;
    }
    return true;
}

HypoEstimate HypoService::buildEstimate(Event& event, const HypoResult& result,
                                        const QList<HypoTrigger>& triggers, qsizetype quietCount,
                                        double ref, qint64 wallMs, double now) {
    // The report number rises only when the trigger count exceeds its earlier maximum: counts of
    // 5, 7, 6, 7, 8 give three reports when maxTriggers starts at 0.
    if (qsizetype(triggers.size()) > event.maxTriggers) {
        event.maxTriggers = triggers.size();
        ++event.reportNum;
    }
    event.trail.push_back({now, result.lat, result.lon});
    // Drops points older than 12 s. The point just added has an age of zero, so front() below is
    // valid.
    while (event.trail.size() >= 2 && now - event.trail.front().t > kTrailS) {
        event.trail.erase(event.trail.begin());
    }
    // A neutral value holds until the trail covers 5 s. After that a shift of 15 km since its
    // oldest point gives 0.5, and one of 30 km gives 0.33.
    double stability = 0.6;
    if (now - event.trail.front().t >= kStableAfterS) {
        const double d = flat_earth::distanceKm(event.trail.front().lat, event.trail.front().lon,
                                                result.lat, result.lon);
        stability = 1.0 / (1.0 + d / 15.0);
    }
    const LocationScoreParts parts = hypo_scoring::locationScoreParts(
        result.effectivePicks, result.gapDeg, result.horizontalError, result.meanSqZ,
        result.quietPenalty, result.significance, stability);

    const double sigma = std::clamp(result.depthError / 2.0, 4.0, 120.0);
    event.depthWindow.add(now, result.depthKm, sigma);
    double depthMeasured = result.depthKm;
    // The fit over the window replaces the single depth if its scatter is below twice sigma.
    // Either value then passes through the filter, and the limits of 2 and 700 km are applied
    // again to the filter's output.
    if (const auto fit = event.depthWindow.fit(now); fit && fit->rms < 2.0 * sigma) {
        depthMeasured = std::clamp(fit->value, 2.0, 700.0);
    }
    const double depth = std::clamp(event.depthKf.update(depthMeasured, sigma, now), 2.0, 700.0);

    std::optional<double> magnitude;
    // A solve without a magnitude repeats the filter's last one; if there has never been one, the
    // field stays empty.
    if (!result.magnitude) {
        if (!std::isnan(event.magKf.estimate)) {
            magnitude = event.magKf.estimate;
        }
    } else {
        // More effective picks mean a smaller uncertainty: 4 give 0.85 / 2 = 0.43, while 25 would
        // give 0.17 and are held at 0.2. The inner max prevents a division by zero.
        const double sigmaM = std::max(0.85 / std::sqrt(std::max(result.effectivePicks, 1.0)), 0.2);
        event.magWindow.add(now, *result.magnitude, sigmaM);
        double m = event.magKf.update(*result.magnitude, sigmaM, now, 3.0);
        if (const auto fit = event.magWindow.fit(now); fit && fit->slope > 0.01 && fit->rms < 0.4) {
            // While the magnitude is rising steadily the reported value runs ahead of the filter:
            // a slope of 0.05 adds 0.2, and the addition ends at 0.35. It is not fed back into the
            // filter, so it cannot build up.
            m += std::min(4.0 * fit->slope, 0.35);
        }
        magnitude = m;
    }
    // The solver works in seconds relative to the earliest onset; this instant turns its origin
    // time back into an absolute one.
    const QDateTime reference = instantOf(ref);
    return HypoEstimate{.lat = result.lat,
                        .lon = result.lon,
                        .depthKm = depth,
                        .originTime = reference.addMSecs(std::llround(result.originTime * 1000.0)),
                        .rmsS = result.rmsResidual,
                        .pickCount = result.pickCount,
                        .estimatedAt = QDateTime::fromMSecsSinceEpoch(wallMs),
                        .quietUsed = result.usedQuiet,
                        .triggers = triggers,
                        .quietCount = quietCount,
                        .gapDeg = result.gapDeg,
                        .sLikeCount = result.sPhaseCount,
                        .reportNum = event.reportNum,
                        .id = event.id,
                        .updatedAt = instantOf(now),
                        .magnitude = magnitude,
                        .inliers = result.inlierCount,
                        .outliers = result.outlierCount,
                        .depthSpreadKm = result.depthError,
                        .oneSided = result.poorCoverage,
                        .score = parts.total(),
                        .detection = event.detector.value,
                        .horizErrKm = result.horizontalError,
                        .neff = result.effectivePicks,
                        .firstDetectedAt = reference,
                        .siblings = {}};
}

// Removes picks that clearly do not belong, once eight inliers make the solution firm enough to
// judge them. A pick must fail every test: marked as outlier, probability above 0.99, normalized
// residual beyond 8 and older than 10 s. It returns to the pool unless it lies in the event's
// shadow, where it could seed a false second event.
void HypoService::expelOutliers(Event& event, const std::vector<PoolPick>& picks,
                                const HypoResult& result, double now) {
    if (result.inlierCount < kExpelMinInliers) {
        return;
    }
    for (std::size_t i = 0; i < picks.size() && qsizetype(i) < result.fits.size(); ++i) {
        const PickFit& fit = result.fits[qsizetype(i)];
        const PoolPick& pick = picks[i];
        if (fit.phase != 2 || fit.outlierProb <= 0.99 || std::abs(fit.normResidual) <= 8.0 ||
            now - pick.onsetT <= 10.0) {
            continue;
        }
        event.picks.remove(pick.key);
        if (!inShadow(event, pick.onsetT, pick.lat, pick.lon)) {
            putIntoPool(pick);
        }
    }
}

void HypoService::putIntoPool(const PoolPick& pick) {
    // A pick the pool already holds for the station takes precedence over the returning one.
    if (!m_core->pool->picks.contains(pick.key)) {
        m_core->pool->picks.put(pick);
    }
}

// Gives the event's picks back to the pool, so that they can be solved anew. The argument must not
// refer to an element of core.events, because it is still used after the erase.
void HypoService::dissolve(const EventPtr& event) {
    std::erase(m_core->events, event);
    for (const PoolPick& pick : event->picks.values()) {
        putIntoPool(pick);
    }
}

// Returns the reason for refusing a result, or nothing if it passes. The checks run in order and
// the first that fails supplies the text for the event's status.
std::optional<QString> HypoService::gate(const HypoResult& result,
                                         const QList<HypoTrigger>& triggers) const {
    const qsizetype count = triggers.size();
    if (result.inlierCount < 4) {
        return QStringLiteral("内点不足（%1/%2）").arg(result.inlierCount).arg(count);
    }
    if (result.effectivePicks < 2.5) {
        return QStringLiteral("有效检知点不足（%1）").arg(fixed(result.effectivePicks, 1));
    }
    if (result.significance < 10.0) {
        return QStringLiteral("显著性不足（%1）").arg(fixed(result.significance, 1));
    }
    if (!std::isfinite(result.rmsResidual) || result.rmsResidual > 3.0) {
        const QString rms =
            std::isfinite(result.rmsResidual) ? fixed(result.rmsResidual, 1) : QStringLiteral("∞");
        return QStringLiteral("到时不一致（残差 %1s）").arg(rms);
    }
    // All three signs must come together. For 30 triggers at least max(10, 12) = 12 stations have
    // to share the onset, spread over more than 100 km.
    if (result.commonModeMargin < 0.0 &&
        result.commonModeCount >= std::max(10.0, 0.4 * double(count)) &&
        result.commonModeSpanKm > 100.0) {
        return QStringLiteral("共模干扰（%1 个站同时起振，跨度 %2 km）")
            .arg(result.commonModeCount)
            .arg(fixed(result.commonModeSpanKm, 0));
    }
    QList<HypoTrigger> inliers;
    for (qsizetype i = 0; i < count; ++i) {
        if (isInlier(result, i)) {
            inliers.append(triggers[i]);
        }
    }
    if (inliers.size() >= 6) {
        double first = std::numeric_limits<double>::infinity();
        double last = -std::numeric_limits<double>::infinity();
        double span = 0.0;
        for (qsizetype i = 0; i < inliers.size(); ++i) {
            first = std::min(first, inliers[i].onset);
            last = std::max(last, inliers[i].onset);
            for (qsizetype j = i + 1; j < inliers.size(); ++j) {
                span = std::max(span, flat_earth::distanceKm(inliers[i].lat, inliers[i].lon,
                                                             inliers[j].lat, inliers[j].lon));
            }
        }
        // Onsets that cross the network faster than 40 km/s are refused: 100 km within 2 s makes
        // 50 km/s. The lower limit of 0.5 s avoids a division by zero for equal onsets.
        const double velocity = span / std::max(last - first, 0.5);
        if (velocity > 40.0 && span > 80.0) {
            return QStringLiteral("检知几乎同时（视速度 %1 km/s）").arg(fixed(velocity, 0));
        }
    }
    return std::nullopt;
}

// Collects quiet stations around the mean position of the triggers, out to the farthest trigger
// plus 250 km. The early return protects the division by the trigger count.
QList<HypoQuietStation> HypoService::quietNear(const QList<HypoTrigger>& triggers) const {
    if (triggers.isEmpty()) {
        return {};
    }
    double lat = 0.0;
    double lon = 0.0;
    for (const HypoTrigger& trigger : triggers) {
        lat += trigger.lat;
        lon += trigger.lon;
    }
    lat /= double(triggers.size());
    lon /= double(triggers.size());
    double radius = 0.0;
    for (const HypoTrigger& trigger : triggers) {
        radius = std::max(radius, flat_earth::distanceKm(lat, lon, trigger.lat, trigger.lon));
    }
    std::vector<std::pair<double, const StationTrack*>> near;
    for (const StationTrack* track : m_core->tracker.quietOnline()) {
        const double d = flat_earth::distanceKm(lat, lon, track->lat, track->lon);
        if (d <= radius + kQuietMarginKm) {
            near.emplace_back(d, track);
        }
    }
    std::ranges::stable_sort(near, {}, &std::pair<double, const StationTrack*>::first);
    const qsizetype n = qsizetype(near.size());
    QList<HypoQuietStation> quiet;
    const qsizetype kept = std::min(n, kMaxQuietStations);
    for (qsizetype k = 0; k < kept; ++k) {
        // Above the limit the stations are thinned evenly along the sorted distances and not cut
        // off at the nearest 150: with 300 of them the indices are 0, 2, 4 up to 298.
        const qsizetype index = n > kMaxQuietStations ? k * n / kMaxQuietStations : k;
        const StationTrack& track = *near[std::size_t(index)].second;
        // The weight falls as a station begins to stir: a cusum of 0 gives 1, one of 1.5 gives
        // 0.37.
        quiet.append(HypoQuietStation{.lat = track.lat,
                                      .lon = track.lon,
                                      .levelThreshold = hypo_service_detail::shakingLevelOf(track),
                                      .weight = std::exp(-track.cusum / 1.5)});
    }
    return quiet;
}

// Splits a new event off from the pool. Inliers move over and outliers stay behind for another
// event. Detector, seed and best solution are copied before the pool's are cleared, so the event
// goes on where the pool stood and the pool gathers evidence from zero.
HypoService::EventPtr HypoService::promote(const std::vector<PoolPick>& picks,
                                           const HypoResult& result, double ref) {
    Core& core = *m_core;
    Event& pool = *core.pool;
    auto event = std::make_shared<Event>();
    event->promoted = true;
    // The sequence number keeps ids distinct even when two events have the same reference time.
    event->id = QStringLiteral("hyp:live:%1:%2").arg(std::llround(ref * 1000.0)).arg(core.nextSeq);
    ++core.nextSeq;
    event->startT = ref;
    event->detector = pool.detector;
    event->bestSig = pool.bestSig;
    event->bestLat = pool.bestLat;
    event->bestLon = pool.bestLon;
    event->seed = pool.seed;
    event->lastPickT = pool.lastPickT;
    event->lastSolveT = pool.lastSolveT;
    event->nextSolveT = pool.nextSolveT;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        if (isInlier(result, qsizetype(i))) {
            event->picks.put(picks[i]);
            pool.picks.remove(picks[i].key);
        }
    }
    pool.detector = ContinuousScore{};
    pool.seed.reset();
    pool.bestSig = 0.0;
    pool.trail.clear();
    core.events.push_back(event);
    return event;
}

// Finds the first event whose estimate lies within 120 km and 12 s of origin time of the result.
// Both limits must hold, and events without an estimate cannot match.
HypoService::EventPtr HypoService::duplicateOf(const HypoResult& result, double ref) const {
    const double origin = ref + result.originTime;
    for (const EventPtr& event : m_core->events) {
        if (!event->estimate) {
            continue;
        }
        const HypoEstimate& e = *event->estimate;
        const double d = flat_earth::distanceKm(e.lat, e.lon, result.lat, result.lon);
        const double delta = std::abs(double(e.originTime.toMSecsSinceEpoch()) / 1000.0 - origin);
        if (d < 120.0 && delta < 12.0) {
            return event;
        }
    }
    return nullptr;
}

bool HypoService::absorbedByExisting(const std::vector<PoolPick>& picks, const HypoResult& result) {
    Core& core = *m_core;
    std::vector<PoolPick> inliers;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        if (isInlier(result, qsizetype(i))) {
            inliers.push_back(picks[i]);
        }
    }
    for (const EventPtr& event : core.events) {
        // The inliers alone decide whether the event explains the result, at a share of 0.35 or
        // more; once it does, the outliers are handed over as well.
        if (fraction(*event, inliers, 6.0) < 0.35) {
            continue;
        }
        for (const PoolPick& pick : picks) {
            if (!event->picks.contains(pick.key)) {
                event->picks.put(pick);
            }
        }
        event->nextSolveT = -std::numeric_limits<double>::infinity();
        // Runs after the transfer, so it clears the moved picks together with any other pool pick
        // of a station that the event holds.
        core.pool->picks.retain(
            [&event](const PoolPick& pick) { return !event->picks.contains(pick.key); });
        core.pool->seed.reset();
        core.pool->detector.reset();
        return true;
    }
    return false;
}

}  // namespace varnek
