#pragma once

#include <QByteArrayView>

#include <nlohmann/json_fwd.hpp>

namespace varnek::utf8_json {

// Fails with Utf8Error ("<what> is not UTF-8") unless the bytes are strict UTF-8.
void requireUtf8(QByteArrayView bytes, const char* what);

// Reads bytes that must be a UTF-8 JSON object, failing with the error of the
// first step that fails: Utf8Error for malformed UTF-8, FormatError for
// malformed JSON or JSON nested deeper than json_depth allows, TypeError
// ("<what> is not an object") for another value.
nlohmann::json decodeObject(QByteArrayView bytes, const char* what);

}  // namespace varnek::utf8_json
