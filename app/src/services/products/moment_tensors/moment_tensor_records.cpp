/*
 * Turns the feed's decoded JSON into solutions and picture bytes. Data of the wrong overall shape
 * throws, while a catalogue item that is no object or has no id is dropped and the rest kept.
 */
#include "services/products/moment_tensors/moment_tensor_records.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/feed/catalog_encoding.h"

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
        // An mtId of 0 stands for a solution without an id.
        if (solution.mtId != 0) {
            solutions.append(std::move(solution));
        }
    }
    return solutions;
}

QByteArray officialBeachballFrom(const std::optional<nlohmann::json>& data) {
    // Tested apart because requireObject needs a value to look at.
    if (!data) {
        throw TypeError("beachball image is not an object");
    }
    const QString text =
        json_members::requireText(json_members::requireObject(*data, "beachball image"), "png");
    // Four characters carry three bytes; the cap is whole groups, so the text's length bounds
    // the picture exactly.
    static_assert(kMaxOfficialBeachballBytes % 3 == 0);
    // The limit is 786,432 / 3 * 4 = 1,048,576 characters; a text of that length still passes and
    // one more character is refused.
    if (text.size() > kMaxOfficialBeachballBytes / 3 * 4) {
        throw FormatError("beachball image is too large");
    }
    return standardBase64Bytes(text.toUtf8());
}

}  // namespace varnek::moment_tensor_records
