#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The kinds of DMDATA data that the account's contracts cover.
struct DmdataCapabilities {
    bool eew = false;
    bool earthquake = false;
    bool tsunami = false;

    // Only valid contracts count: "eew.forecast" gives eew, "telegram.earthquake"
    // gives earthquake and tsunami.
    static DmdataCapabilities fromContracts(const std::vector<nlohmann::json>& contracts);

    friend bool operator==(const DmdataCapabilities&, const DmdataCapabilities&) = default;
};

}  // namespace varnek
