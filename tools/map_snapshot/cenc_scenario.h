#pragma once

#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include "services/products/cenc/cenc_service.h"

namespace varnek {

class ProviderScope;

// The "cenc" block of a scenario: {"event": {...}, "report": {...}}, both as
// the feed writes them. The product is the latest CENC report of the map.
namespace cenc_scenario {

// Throws what the feed readers throw for a malformed block.
CencProduct productFrom(const nlohmann::json& block);
// Serves the product as the feed's latest one, valid for a day from the instant.
void publish(ProviderScope& scope, const CencProduct& product, qint64 instantMs);

}  // namespace cenc_scenario
}  // namespace varnek
