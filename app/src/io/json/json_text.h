#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace varnek::json_text {

// The text form of a JSON value: a string as it stands, an integer in decimal, a real number as
// numberText writes it ("1.0", "2.5", "1e+21"), true, false and null as those words, and an
// array or object as compact JSON whose numbers are spelled the same way ([1,"a",null]).
// Printing recurses once per level: a value nested deeper than json_depth allows fails with
// FormatError (readers of outside JSON refuse such text before, so only a value built in code
// can).
QString textForm(const nlohmann::json& value);
QString textForm(const nlohmann::ordered_json& value);

// A JSON value read where a text is expected: the text form, except null, which is the empty
// text.
QString toText(const nlohmann::json& value);
// The member of an object read as toText does; the empty text when it is absent.
QString memberText(const nlohmann::json& object, const char* key);

}  // namespace varnek::json_text
