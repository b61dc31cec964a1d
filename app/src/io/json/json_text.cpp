/*
 * Prints JSON values as text through one recursive walk that serves both the key-sorted and the
 * insertion-ordered JSON types, so the two spell values alike and differ only in member order. A
 * string passed in by itself comes out raw, while strings and keys within an array or object are
 * quoted and escaped. The functions that read a value as text sit on top of that walk and turn
 * null into empty text before it is reached.
 */
#include "io/json/json_text.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_depth.h"
#include "io/number_text.h"

namespace varnek::json_text {

namespace {

template <typename Json>
void appendQuoted(QString& out, const std::string& text) {
    // The JSON library escapes; a string it holds is UTF-8 (it checked what it read), and a
    // string put in by code with broken UTF-8 is not worth failing a print for.
    out += QString::fromStdString(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
}

// depth is the number of arrays and objects already open around value, 0 for the outermost.
template <typename Json>
void appendTextForm(QString& out, const Json& value, int depth) {
    switch (value.type()) {
        // Only an outermost string gets here, because the loop below quotes nested ones itself:
        // "a" prints as a, but ["a"] as ["a"].
        case Json::value_t::string:
            out += QString::fromStdString(value.template get_ref<const std::string&>());
            return;
        case Json::value_t::number_integer:
            out += QString::number(value.template get<std::int64_t>());
            return;
        // Read as unsigned because values above the signed 64-bit maximum, such as
        // 18446744073709551615, do not fit the case above.
        case Json::value_t::number_unsigned:
            out += QString::number(value.template get<std::uint64_t>());
            return;
        case Json::value_t::number_float:
            out += numberText(value.template get<double>());
            return;
        case Json::value_t::boolean:
            out += value.template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
            return;
        case Json::value_t::array:
        case Json::value_t::object:
            break;
        default:  // null, and binary values, which no JSON text holds
            out += QStringLiteral("null");
            return;
    }
    // Scalars have returned by now, so one sitting at the depth limit still prints; only a further
    // array or object is refused.
    if (depth >= json_depth::kMaxDepth) {
        throw FormatError("JSON nests too deeply to print");
    }
    const bool object = value.is_object();
    out += object ? u'{' : u'[';
    bool first = true;
    for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) {
            out += u',';
        }
        first = false;
        if (object) {
            appendQuoted<Json>(out, member.key());
            out += u':';
        }
        if (member->is_string()) {
            appendQuoted<Json>(out, member->template get_ref<const std::string&>());
        } else {
            appendTextForm(out, *member, depth + 1);
        }
    }
    out += object ? u'}' : u']';
}

}  // namespace

QString textForm(const nlohmann::json& value) {
    QString text;
    appendTextForm(text, value, 0);
    return text;
}

QString textForm(const nlohmann::ordered_json& value) {
    QString text;
    appendTextForm(text, value, 0);
    return text;
}

QString toText(const nlohmann::json& value) {
    return value.is_null() ? QString() : textForm(value);
}

QString memberText(const nlohmann::json& object, const char* key) {
    // find gives end() for a value that is not an object as well, so that also reads as empty
    // text.
    const auto found = object.find(key);
    return found == object.end() ? QString() : toText(*found);
}

}  // namespace varnek::json_text
