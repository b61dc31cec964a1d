/*
 * Lets tests call the inner steps of HypoService one at a time and look at each result without a
 * full pass. The struct holds no state of its own: a function is given the service it works on,
 * and whatever a step changes stays in that service for the next call. The caller therefore picks
 * the order of the steps and supplies the times they use; nothing here runs one step because
 * another was called.
 */
#pragma once

#include "services/hypo/hypo_service.h"

namespace varnek {

// The service's inner state and steps, for tests that check them one by one.
struct HypoServiceTestAccess {
    using Core = HypoService::Core;
    using EventPtr = HypoService::EventPtr;

    // Gives a reference into the service, not a copy: a test can prepare state through it, and it
    // must not be used once the service is gone.
    static Core& core(HypoService& service) { return *service.m_core; }
    static std::optional<QString> gate(HypoService& service, const HypoResult& result,
                                       const QList<HypoTrigger>& triggers) {
        return service.gate(result, triggers);
    }
    static HypoTrigger toTrigger(HypoService& service, const hypo_service_detail::PoolPick& pick,
                                 double ref) {
        return service.toTrigger(pick, ref);
    }
    static bool supersede(HypoService& service, const StationTrack& track) {
        return service.supersede(track);
    }
    static void route(HypoService& service, const StationTrack& track, double now) {
        service.route(track, now);
    }
    static void maintainCandidate(HypoService& service, double now) {
        service.maintainCandidate(now);
    }
    static std::vector<hypo_service_detail::PoolPick> candidateSelection(HypoService& service) {
        return service.candidateSelection();
    }
    // The millisecond wall time and `now` are separate arguments, so a test can move one and hold
    // the other.
    static bool solveEvent(HypoService& service, const EventPtr& event, qint64 wallMs, double now) {
        return service.solveEvent(event, wallMs, now);
    }
    static bool reportFirst(HypoService& service,
                            const std::vector<hypo_service_detail::PoolPick>& picks,
                            const HypoResult& result, double ref) {
        return service.reportFirst(picks, result, ref);
    }
    static EventPtr duplicateOf(HypoService& service, const HypoResult& result, double ref) {
        return service.duplicateOf(result, ref);
    }
    static void expelOutliers(HypoService& service, hypo_service_detail::Event& event,
                              const std::vector<hypo_service_detail::PoolPick>& picks,
                              const HypoResult& result, double now) {
        service.expelOutliers(event, picks, result, now);
    }
    static double fitZ(HypoService& service, const hypo_service_detail::Event& event, double t,
                       double errS, double lat, double lon) {
        return service.fitZ(event, t, errS, lat, lon);
    }
    static bool inShadow(HypoService& service, const hypo_service_detail::Event& event, double t,
                         double lat, double lon) {
        return service.inShadow(event, t, lat, lon);
    }
    static void reconcile(HypoService& service) { service.reconcile(); }
    static void retireStale(HypoService& service, qint64 wallMs, double now) {
        service.retireStale(wallMs, now);
    }
    static void publish(HypoService& service) { service.publish(); }
    // Keeps only the emitted list of what takeOutput returns and drops the rest. An entry may be
    // an empty optional, so check it before reading the estimate.
    static std::vector<std::optional<HypoEstimate>> takeEmitted(HypoService& service) {
        return service.takeOutput().emitted;
    }
};

}  // namespace varnek
