#include "services/products/moment_tensors/moment_tensor_records.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"

namespace varnek::moment_tensor_records {

QList<MomentTensorSolution> catalogFrom(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_array()) {
        throw FormatError("MTWS 响应不是 JSON 数组");
    }
    QList<MomentTensorSolution> solutions;
    solutions.reserve(qsizetype(data->size()));
    for (const nlohmann::json& item : *data) {
        if (!item.is_object()) {
            continue;
        }
        MomentTensorSolution solution = MomentTensorSolution::fromFeed(item);
        if (solution.mtId != 0) {
            solutions.append(std::move(solution));
        }
    }
    return solutions;
}

}  // namespace varnek::moment_tensor_records
