#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "products/moment_tensor_solution.h"

// The moment-tensor resources of the feed: the catalogue as records, and an agency's own
// beachball picture.
namespace varnek::moment_tensor_records {

// The solutions in feed order: items that are not objects are skipped, and so are solutions
// without an id. FormatError unless the data is a list, or when a solution is malformed.
QList<MomentTensorSolution> catalogFrom(const std::optional<nlohmann::json>& data);

// Agencies draw their beachballs as small pictures of a few kilobytes; a larger text is refused
// before it is decoded, so one resource cannot make the program hold megabytes for a picture.
inline constexpr qsizetype kMaxOfficialBeachballBytes = 786'432;

// The image file of an object whose "png" is its standard base64: TypeError when the data is
// no object or "png" is missing or no text, FormatError "Base64 encoding" for a bad text and
// "beachball image is too large" beyond kMaxOfficialBeachballBytes.
QByteArray officialBeachballFrom(const std::optional<nlohmann::json>& data);

}  // namespace varnek::moment_tensor_records
