/*
 * Converts the ground record between JSON and GroundInfo and judges its age. toJson writes the
 * same keys that fromJson reads, so an entry survives being stored and read back. The time in "at"
 * is what isValid later measures the age from.
 */
#include "services/products/jshis/ground_info.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <type_traits>

#include "io/format_error.h"
#include "io/json/json_members.h"

namespace varnek {

namespace {

// The range of an ECMAScript date, so that every instant the service can send reads.
constexpr double kGroundAtLimitMs = 8.64e15;
constexpr qint64 kGroundClockSkewMs = 300'000;

template <class Value>
nlohmann::ordered_json groundValueOrNull(const std::optional<Value>& value) {
    if (!value) {
        return nullptr;
    }
    // The JSON library has no conversion of its own for QString, so text goes in as a UTF-8
    // std::string.
    if constexpr (std::is_same_v<Value, QString>) {
        return value->toStdString();
    } else {
        return *value;
    }
}

qint64 groundAtOf(const nlohmann::json& object) {
    // A record without "at" counts as obtained at epoch 0, so with a present-day clock and a
    // lifetime of days it reads as long expired.
    const nlohmann::json* at = json_members::memberOf(object, "at");
    if (!at) {
        return 0;
    }
    const double ms = json_members::numberValue(*at, "at");
    // Checked before the cast below, since converting a double that does not fit qint64 is
    // undefined behaviour.
    if (!std::isfinite(ms) || std::abs(ms) > kGroundAtLimitMs) {
        throw RangeError("at is out of range");
    }
    return static_cast<qint64>(std::trunc(ms));
}

}  // namespace

GroundInfo GroundInfo::fromJson(const nlohmann::json& object) {
    json_members::requireObject(object, "ground record");
    GroundInfo info;
    info.arv600 = json_members::optionalNumber(object, "arv600");
    info.avs = json_members::optionalNumber(object, "avs");
    info.arv = json_members::optionalNumber(object, "arv");
    info.meshcode = json_members::optionalText(object, "meshcode");
    info.at = groundAtOf(object);
    const auto negative = object.find("negative");
    // A "negative" that is not a boolean reads as false; without the type test get<bool> would
    // throw.
    info.negative = negative != object.end() && negative->is_boolean() && negative->get<bool>();
    return info;
}

nlohmann::ordered_json GroundInfo::toJson() const {
    return {{"arv600", groundValueOrNull(arv600)},
            {"avs", groundValueOrNull(avs)},
            {"arv", groundValueOrNull(arv)},
            {"meshcode", groundValueOrNull(meshcode)},
            {"at", at},
            {"negative", negative}};
}

bool GroundInfo::isValid(qint64 nowMs, qint64 lifetimeMs) const {
    const qint64 age = nowMs - at;
    // With a lifetime of 21,600,000 ms, an age of 21,599,999 is valid and 21,600,000 is not; an
    // "at" 300,000 ms ahead still passes.
    return age >= -kGroundClockSkewMs && age < lifetimeMs;
}

GroundInfo GroundInfo::negativeAt(qint64 atMs) {
    GroundInfo info;
    info.at = atMs;
    info.negative = true;
    return info;
}

}  // namespace varnek
