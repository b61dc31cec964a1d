#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace varnek::json_text {

// A JSON value read where a text is expected: a string as it stands, null as
// the empty text, any other value in its JSON form (5, true, [1,2]).
QString toText(const nlohmann::json& value);
// The member of an object read as toText does; the empty text when it is absent.
QString memberText(const nlohmann::json& object, const char* key);

}  // namespace varnek::json_text
