/*
 * Drives the hypocentre service through a list of station frames on a settable clock, then turns
 * what it emitted into numbers and JSON. The replay collects a run: emitted values stamped with
 * their frame's time, plus the last shaking box. The summary, the per-value lines and the map
 * scenario are all derived from that run afterwards, without the service. The JSON helpers at the
 * top give these outputs the same field names and time format.
 */
#include "hypo_replay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimeZone>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"

namespace varnek::hypo_replay {

namespace {

using Json = nlohmann::json;

std::string isoUtc(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// JSON has no NaN or infinity, so a figure that could not be measured is written as null.
Json numberOrNull(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json triggerJson(const HypoTrigger& trigger) {
    return Json{{"stationId", trigger.stationId.toStdString()},
                {"lat", trigger.lat},
                {"lon", trigger.lon},
                {"network", trigger.network.toStdString()}};
}

// Siblings are estimates too, so they go through this same function and carry triggers only if the
// parent does. The "siblings" key is written even when the list is empty, while "triggers" is left
// out entirely when not asked for.
Json estimateJson(const HypoEstimate& estimate, bool withTriggers) {
    Json json{{"id", estimate.id.toStdString()},
              {"reportNum", estimate.reportNum},
              {"lat", estimate.lat},
              {"lon", estimate.lon},
              {"depth", estimate.depthKm},
              {"magnitude", estimate.magnitude ? Json(*estimate.magnitude) : Json(nullptr)},
              {"originTime", isoUtc(estimate.originTime)},
              {"estimatedAt", isoUtc(estimate.estimatedAt)},
              {"pickCount", estimate.pickCount},
              {"inliers", estimate.inliers},
              {"score", estimate.score}};
    if (withTriggers) {
        Json triggers = Json::array();
        for (const HypoTrigger& trigger : estimate.triggers) {
            triggers.push_back(triggerJson(trigger));
        }
        json["triggers"] = triggers;
    }
    Json siblings = Json::array();
    for (const HypoEstimate& sibling : estimate.siblings) {
        siblings.push_back(estimateJson(sibling, withTriggers));
    }
    json["siblings"] = siblings;
    return json;
}

// An unindented dump escapes line breaks inside strings, so each value takes exactly one line.
QByteArray line(const Json& json) {
    return QByteArray::fromStdString(json.dump()) + '\n';
}

}  // namespace

ReplayRun replay(HypoService& service, ReplayClock& clock,
                 const std::vector<StationFrame>& frames) {
    ReplayRun run;
    // Captured by reference below: a value gets the time this holds at the moment of emission, so
    // it must be set before the frame is ingested.
    qint64 frameMs = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&service, &HypoService::estimates,
                         [&run, &frameMs](const std::optional<HypoEstimate>& estimate) {
                             run.values.push_back({frameMs, estimate});
                         });
    for (const StationFrame& frame : frames) {
        frameMs = frame.wallMs;
        clock.setWallMs(frame.wallMs);
        service.ingest(frame.stations);
        // The estimates come queued; take them before the next frame.
        QCoreApplication::sendPostedEvents(&service, QEvent::MetaCall);
        // An empty box leaves the earlier one in place. With boxes at 2000 and 3000 ms and none at
        // 4000, lastBox is from 3000, boxFrames is 2 and firstBoxMs is 2000.
        const QList<HypoTrigger> box = service.shakeTriggers();
        if (!box.isEmpty()) {
            run.lastBox = box;
            ++run.boxFrames;
            run.firstBoxMs = run.firstBoxMs.value_or(frame.wallMs);
        }
    }
    // The lambda refers to locals of this function, so it must not outlive the call.
    QObject::disconnect(connection);
    return run;
}

ReplaySummary summarize(const ReplayRun& run, const StationScenario& scenario) {
    // NaN marks a figure as not measured, where 0 would read as a perfect match.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    ReplaySummary summary{.errorKm = kNone,
                          .depthErrorKm = kNone,
                          .magnitudeError = kNone,
                          .firstReportAfterOriginS = kNone};
    const HypoEstimate* last = nullptr;
    qint64 firstMs = 0;
    for (const ReplayValue& value : run.values) {
        if (!value.estimate) {
            ++summary.clears;
            continue;
        }
        // True for the first estimate only; a later clear does not restart the count or the time.
        if (summary.estimates++ == 0) {
            firstMs = value.wallMs;
        }
        last = &*value.estimate;
        summary.maxSiblings = std::max(summary.maxSiblings, int(value.estimate->siblings.size()));
    }
    // The counts are already filled in here; only the comparisons stay NaN.
    if (!last || scenario.quakes.empty()) {
        return summary;
    }
    const ScenarioQuake& quake = scenario.quakes.front();
    summary.errorKm = flat_earth::distanceKm(quake.lat, quake.lon, last->lat, last->lon);
    summary.depthErrorKm = std::abs(last->depthKm - quake.depthKm);
    if (last->magnitude) {
        summary.magnitudeError = std::abs(*last->magnitude - quake.magnitude);
    }
    // Measured to the wall time of the frame, not to estimatedAt: an origin at 10000 ms and a
    // first estimate in the frame at 17500 ms give 7.5 s.
    summary.firstReportAfterOriginS = double(firstMs - scenario.originMs(quake)) / 1000.0;
    return summary;
}

QByteArray valueLine(const ReplayValue& value) {
    if (!value.estimate) {
        return line(Json(nullptr));
    }
    Json json = estimateJson(*value.estimate, false);
    json["wallMs"] = value.wallMs;
    return line(json);
}

QByteArray summaryLine(const ReplaySummary& summary) {
    return line(Json{{"summary",
                      {{"errorKm", numberOrNull(summary.errorKm)},
                       {"depthErrorKm", numberOrNull(summary.depthErrorKm)},
                       {"magnitudeError", numberOrNull(summary.magnitudeError)},
                       {"firstReportAfterOriginS", numberOrNull(summary.firstReportAfterOriginS)},
                       {"estimates", summary.estimates},
                       {"clears", summary.clears},
                       {"maxSiblings", summary.maxSiblings}}}});
}

QByteArray mapScenario(const ReplayRun& run) {
    // Clears are passed over, so a run that ends with one still shows its last estimate.
    const HypoEstimate* last = nullptr;
    for (const ReplayValue& value : run.values) {
        if (value.estimate) {
            last = &*value.estimate;
        }
    }
    Json json{{"settings", {{"autoZoom", false}, {"showCityLabels", false}}}};
    Json box = Json::array();
    for (const HypoTrigger& trigger : run.lastBox) {
        box.push_back(triggerJson(trigger));
    }
    // The box is kept apart from the estimate and may stem from another frame.
    json["triggers"] = box;
    // Without an estimate the scenario has only settings and triggers.
    if (last) {
        json["camera"] = {{"lat", last->lat}, {"lon", last->lon}, {"zoom", 7}};
        // A few seconds after the solve, so the rings have grown.
        json["instant"] = isoUtc(last->estimatedAt.addSecs(5));
        json["estimate"] = estimateJson(*last, true);
    }
    return QByteArray::fromStdString(json.dump(2)) + '\n';
}

}  // namespace varnek::hypo_replay
