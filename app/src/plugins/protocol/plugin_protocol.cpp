/*
 * Reads single values out of decoded plugin JSON, whatever types a plugin sent. Lookups return
 * JSON null for an absent member and the converters turn null into an empty result, so calls can
 * be chained without a check at each step. Number texts go from asDouble through decimalReal to
 * decimalParts, which checks the form before from_chars sees it and settles results beyond a
 * double. Points use the same number reading, so JSON numbers and number texts are interchangeable
 * there. Of the readers, asInt has a throw of its own.
 */
#include "plugins/protocol/plugin_protocol.h"

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/hex_color.h"
#include "io/json/json_text.h"
#include "io/number_text.h"

namespace varnek::plugin_protocol {

namespace {

// 2^63, exact as a double: every whole double below it, down to -2^63, converts to 64 bits.
constexpr double kBeyondInt64 = 9'223'372'036'854'775'808.0;

// The lookups return references, so their null must outlive the call; a local one would dangle.
const PluginJson& jsonNull() {
    static const PluginJson null;
    return null;
}

// ASCII digits only. QChar::isDigit would also take other scripts' digits, which decimalParts
// could not narrow to char.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A real number's text without its sign, when it has the form of digits with an optional point
// (a digit before or after it), then an optional exponent of "e" or "E", an optional sign and
// digits. Besides the text for from_chars it tells the decimal order of the first significant
// digit plus the exponent (saturated), which says which side a number beyond a double lies on.
struct DecimalParts {
    std::string ascii{};
    // The power of ten of the leading digit: 2 for "123", -2 for "0.05".
    std::optional<qint64> order{};  // none when every digit is zero
};

// Scans once from left to right, copying what it accepts, and refuses the text unless everything
// was used. For "0.05e3" it counts one digit before the point and two after, finds the first
// non-zero at index 1 after the point, and gives order -(1 + 1) + 3 = 1, which fits the value 50.
std::optional<DecimalParts> decimalParts(QStringView text) {
    DecimalParts parts;
    qsizetype i = 0;
    qsizetype beforePoint = 0;
    qsizetype afterPoint = 0;
    std::optional<qsizetype> firstNonZeroBefore;
    std::optional<qsizetype> firstNonZeroAfter;
    bool point = false;
    // A second point ends the loop, so "1.2.3" is left with a remainder and refused below.
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == u'.' && !point)); ++i) {
        const QChar c = text[i];
        parts.ascii += char(c.unicode());
        if (c == u'.') {
            point = true;
        } else if (!point) {
            if (c != u'0' && !firstNonZeroBefore) {
                firstNonZeroBefore = beforePoint;
            }
            ++beforePoint;
        } else {
            if (c != u'0' && !firstNonZeroAfter) {
                firstNonZeroAfter = afterPoint;
            }
            ++afterPoint;
        }
    }
    // Refuses an empty text, a lone "." and an exponent without a number, such as "e5".
    if (beforePoint + afterPoint == 0) {
        return std::nullopt;
    }
    qint64 exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        parts.ascii += 'e';
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            parts.ascii += char(text[i].unicode());
            ++i;
        }
        const qsizetype exponentStart = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            parts.ascii += char(text[i].unicode());
            // Held at a billion so that a very long exponent cannot overflow; the text for
            // from_chars still gets every digit.
            exponent = std::min<qint64>(exponent * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
        }
        // Refuses "1e" and "1e+", of which from_chars would read the 1 and stop.
        if (i == exponentStart) {
            return std::nullopt;
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // Leading zeros do not count: "0012" has four digits before the point and its first non-zero
    // at index 2, so the order is 4 - 1 - 2 = 1.
    if (firstNonZeroBefore) {
        parts.order = beforePoint - 1 - *firstNonZeroBefore + exponent;
    } else if (firstNonZeroAfter) {
        parts.order = -(*firstNonZeroAfter + 1) + exponent;
    }
    return parts;
}

std::optional<double> decimalReal(QStringView text) {
    // Trimmed before the sign is taken, so spaces around the number are accepted but "- 5" is not.
    text = text.trimmed();
    bool negative = false;
    // The sign is taken off here because from_chars refuses a leading "+". A second sign fails in
    // decimalParts.
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    // Both words are matched with exact case; "nan" or "inf" goes on to decimalParts and is
    // refused there.
    if (text == u"NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == u"Infinity") {
        return sign * std::numeric_limits<double>::infinity();
    }
    const std::optional<DecimalParts> parts = decimalParts(text);
    if (!parts) {
        return std::nullopt;
    }
    double value = 0.0;
    const std::string& ascii = parts->ascii;
    const std::from_chars_result read = std::from_chars(ascii.data(), ascii.data() + ascii.size(),
                                                        value, std::chars_format::general);
    // from_chars reports both directions with the same error and leaves the value untouched, so
    // the order decides: "1e400" has order 400 and becomes infinity, "1e-400" has order -400 and
    // becomes zero.
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond a double: far above the largest one, or below the smallest.
        value = parts->order && *parts->order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (read.ec != std::errc() || read.ptr != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return sign * value;
}

// Only the input is lowered, so names in the table must be written in lower case.
std::optional<quint32> namedColor(const QString& name) {
    static const std::pair<QStringView, quint32> kNamed[] = {
        {u"red", 0xFFFF4444},    {u"green", 0xFF44BB66},       {u"blue", 0xFF4488FF},
        {u"yellow", 0xFFFFCC33}, {u"orange", 0xFFFF9933},      {u"purple", 0xFF9966FF},
        {u"white", 0xFFFFFFFF},  {u"black", 0xFF000000},       {u"grey", 0xFF999999},
        {u"gray", 0xFF999999},   {u"transparent", 0x00000000},
    };
    const QString lower = name.toLower();
    for (const auto& [named, value] : kNamed) {
        if (lower == named) {
            return value;
        }
    }
    return std::nullopt;
}

// One unreadable coordinate drops the whole point; no zero is put in its place.
std::optional<PluginPoint> pointOf(std::optional<double> lat, std::optional<double> lon) {
    if (!lat || !lon) {
        return std::nullopt;
    }
    return PluginPoint{*lat, *lon};
}

// Splits at ";" and then each part at "|", so the two may be mixed: "35,139;34,135|43,141" gives
// three points. An empty piece, as after a trailing ";", has a single part and is skipped; parts
// after the second are ignored.
QList<PluginPoint> pointsOfText(const QString& text) {
    QList<PluginPoint> points;
    for (const QStringView pair : QStringView(text).tokenize(u';')) {
        for (const QStringView piece : pair.tokenize(u'|')) {
            const QList<QStringView> parts = piece.split(u',');
            if (parts.size() < 2) {
                continue;
            }
            if (const auto point = pointOf(decimalReal(parts[0]), decimalReal(parts[1]))) {
                points.append(*point);
            }
        }
    }
    return points;
}

std::optional<PluginPoint> pointOfElement(const PluginJson& element) {
    if (element.is_array() && element.size() >= 2) {
        return pointOf(asDouble(element[0]), asDouble(element[1]));
    }
    if (element.is_object()) {
        // The first key that is not null decides: when "lat" is there but does not read,
        // "latitude" is not tried.
        return pointOf(asDouble(firstMember(element, {"lat", "latitude"})),
                       asDouble(firstMember(element, {"lon", "lng", "longitude"})));
    }
    return std::nullopt;
}

}  // namespace

// The result refers into the object passed in, so it must not be kept longer than that object.
const PluginJson& member(const PluginJson& object, const char* key) {
    if (!object.is_object()) {
        return jsonNull();
    }
    // Straight through the members, lengths compared first: the library's search compares
    // every key with the C string character by character, a fifth of reading an item.
    const std::string_view wanted(key);
    for (const auto& [name, value] : object.get_ref<const PluginJson::object_t&>()) {
        if (name == wanted) {
            return value;
        }
    }
    return jsonNull();
}

const PluginJson& firstMember(const PluginJson& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // A null value does not stop the search: {"lat": null, "latitude": 35} gives 35.
        if (const PluginJson& found = member(object, key); !found.is_null()) {
            return found;
        }
    }
    return jsonNull();
}

std::optional<double> asDouble(const PluginJson& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return decimalReal(QString::fromStdString(value.get_ref<const std::string&>()));
    }
    return std::nullopt;
}

std::optional<qint64> asInt(const PluginJson& value) {
    // Integers bypass double, which cannot hold them all above 2^53: 9007199254740993 would come
    // back as 9007199254740992. An unsigned value beyond the signed range goes on to the range
    // check below and throws.
    if (value.is_number_integer() &&
        (!value.is_number_unsigned() ||
         value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))) {
        return value.get<qint64>();
    }
    const std::optional<double> real = asDouble(value);
    if (!real) {
        return std::nullopt;
    }
    const double rounded = std::round(*real);
    // Written as a negated range test so that not-a-number, for which both comparisons are false,
    // also throws. The upper bound is strict because 2^63 does not fit while -2^63 does.
    if (!(rounded >= -kBeyondInt64 && rounded < kBeyondInt64)) {
        throw RangeError(numberText(*real) + QStringLiteral(" is no 64-bit integer"));
    }
    return qint64(rounded);
}

QString asString(const PluginJson& value, const QString& fallback) {
    return value.is_null() ? fallback : json_text::textForm(value);
}

QStringList textList(const PluginJson& value) {
    QStringList texts;
    if (!value.is_array()) {
        return texts;
    }
    texts.reserve(qsizetype(value.size()));
    for (const PluginJson& element : value) {
        texts.append(json_text::textForm(element));
    }
    return texts;
}

PluginJson textArray(const QStringList& texts) {
    PluginJson array = PluginJson::array();
    for (const QString& text : texts) {
        array.push_back(text.toStdString());
    }
    return array;
}

// QMap sorts by key, so the order the members were written in is lost here.
QMap<QString, QString> textMap(const PluginJson& value) {
    QMap<QString, QString> map;
    if (!value.is_object()) {
        return map;
    }
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
        map.insert(QString::fromStdString(entry.key()), json_text::textForm(entry.value()));
    }
    return map;
}

std::optional<qint64> truncatedInteger(const PluginJson& value) {
    // Must come before the next test: is_number_integer is true for unsigned values too, and a
    // signed read would wrap from 2^63 up.
    if (value.is_number_unsigned()) {
        return qint64(
            std::min<quint64>(value.get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // Number texts are refused here, unlike in asInt.
    if (!value.is_number_float()) {
        return std::nullopt;
    }
    // 2^63 is exact as a double; everything truncated below it converts.
    const double truncated = std::trunc(value.get<double>());
    if (truncated >= kBeyondInt64) {
        return std::numeric_limits<qint64>::max();
    }
    if (truncated < -kBeyondInt64) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(truncated);
}

std::optional<quint32> parseColor(const PluginJson& value) {
    if (value.is_number_integer()) {
        // Each signedness is compared in its own type, so a negative value fails and does not turn
        // into a large unsigned one.
        const bool fits = value.is_number_unsigned()
                              ? value.get<quint64>() <= 0xFFFFFFFFu
                              : value.get<qint64>() >= 0 && value.get<qint64>() <= 0xFFFFFFFF;
        return fits ? std::optional(quint32(value.get<quint64>())) : std::nullopt;
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
    text.remove(u'#');
    // Names go before the length test, since "yellow", "orange" and "purple" have six letters and
    // would be taken for hex digits.
    if (const std::optional<quint32> named = namedColor(text)) {
        return named;
    }
    if (text.size() == 6) {
        // Adds full alpha in front: "4488FF" becomes "FF4488FF".
        text.prepend(QStringLiteral("FF"));
    }
    return text.size() == 8 ? argbFromHexDigits(text) : std::nullopt;
}

// An array must hold points, not be one: in [35.6, 139.7] each element is a bare number and is
// skipped, so the result is empty. A single object gives no points either.
QList<PluginPoint> parsePoints(const PluginJson& value) {
    if (value.is_string()) {
        return pointsOfText(QString::fromStdString(value.get_ref<const std::string&>()));
    }
    QList<PluginPoint> points;
    if (!value.is_array()) {
        return points;
    }
    for (const PluginJson& element : value) {
        if (const std::optional<PluginPoint> point = pointOfElement(element)) {
            points.append(*point);
        }
    }
    return points;
}

}  // namespace varnek::plugin_protocol
