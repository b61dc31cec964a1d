#pragma once

#include <cmath>
#include <deque>
#include <memory>

#include "seismology/travel_time.h"

namespace varnek::testing {

// A travel-time source that notes where each evaluation asked and at which depth its first
// travel time was wanted, and answers as the inner source does.
class RecordingTravelTimes {
public:
    struct Call {
        double lat = 0.0;
        double lon = 0.0;
        double depthKm = std::nan("");
    };

    explicit RecordingTravelTimes(travel_time::TravelTimeSource inner = &travel_time::travelTimeFor)
        : m_inner(std::move(inner)) {}

    travel_time::TravelTimeSource source() {
        return [this](double lat, double lon) -> travel_time::TravelTimeFunction {
            m_calls.push_back({lat, lon});
            Call* call = &m_calls.back();
            return [call, inner = m_inner(lat, lon)](double depth, double distance, bool sWave) {
                if (std::isnan(call->depthKm)) {
                    call->depthKm = depth;
                }
                return inner(depth, distance, sWave);
            };
        };
    }

    const std::deque<Call>& calls() const { return m_calls; }

private:
    travel_time::TravelTimeSource m_inner;
    std::deque<Call> m_calls;  // keeps its elements in place as it grows
};

}  // namespace varnek::testing
