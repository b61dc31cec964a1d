#pragma once

#include <QtGlobal>

#include <string>

#include <nlohmann/json.hpp>

namespace varnek::feed_json {

// The largest product a compressed resource may expand to.
inline constexpr qint64 kMaxExpandedBytes = 25'165'824;

// The JSON value of a compressed resource: data is strict base64url of a gzip
// stream that must expand to exactly `bytes` bytes of UTF-8 JSON. The
// expansion goes into one buffer of that size, so a stream that would grow
// past it is stopped at the first block that does not fit. Fails with
// FormatError "Feed size" for a size outside 1 ... 25,165,824, "Resource
// length" when the expansion does not fill the buffer exactly, the
// decoders' own format errors for bad base64url, gzip, UTF-8 or JSON, and
// "Feed resource nests too deeply" past json_depth's limit.
// Pure: meant to run on a worker thread.
nlohmann::json decodeFeedJson(const std::string& data, qint64 bytes);

}  // namespace varnek::feed_json
