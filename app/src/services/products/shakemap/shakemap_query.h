#pragma once

#include <QDateTime>

#include <optional>

#include <nlohmann/json.hpp>

#include "products/shakemap.h"

namespace varnek {

// A search of events that carry a ShakeMap.
struct ShakemapQuery {
    QDateTime start{};  // UTC, bounds the origin time
    QDateTime end{};
    double magnitude = 0.0;                // minimum
    std::optional<ShakemapAlert> alert{};  // minimum PAGER level; none for any
    bool byMagnitude = false;              // order by magnitude instead of time
    int limit = 0;                         // most events wanted

    // The same window and limit with a new magnitude and order; the alert is kept.
    ShakemapQuery copyWith(double minMagnitude, bool orderByMagnitude) const;
    // ... or replaced (none clears it).
    ShakemapQuery copyWith(double minMagnitude, std::optional<ShakemapAlert> minAlert,
                           bool orderByMagnitude) const;

    // The search input. The scope carries the digest of its compact JSON, so the member
    // order and the number forms are part of the contract: times as whole epoch
    // milliseconds, the magnitude always with a fraction ("5.0").
    nlohmann::ordered_json input() const;

    friend bool operator==(const ShakemapQuery&, const ShakemapQuery&) = default;
};

// The windows the list page offers.
enum class ShakemapPreset { day, week, month, major, alerts };

// The query of a preset ending at now.
ShakemapQuery shakemapPresetQuery(ShakemapPreset preset, const QDateTime& now);

}  // namespace varnek
