#pragma once

#include "services/jma_station_catalog.h"

namespace varnek {

// Loads nothing, so no report places any station.
class UnavailableJmaStationCatalog final : public JmaStationCatalog {
public:
    QCoro::Task<void> ensureLoaded() override { co_return; }
    bool loaded() const override { return false; }
    std::optional<JmaObservedIntensity> observedFrom(const JmaXmlReport&) const override {
        return std::nullopt;
    }
};

}  // namespace varnek
