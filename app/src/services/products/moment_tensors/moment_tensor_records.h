#pragma once

#include <QList>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "products/moment_tensor_solution.h"

// The moment-tensor catalogue resource of the feed as records.
namespace varnek::moment_tensor_records {

// The solutions in feed order: items that are not objects are skipped, and so are solutions
// without an id. FormatError unless the data is a list, or when a solution is malformed.
QList<MomentTensorSolution> catalogFrom(const std::optional<nlohmann::json>& data);

}  // namespace varnek::moment_tensor_records
