/*
 * Turns a plugin's payload text into typed messages. parseText first repairs bytes that are no
 * UTF-8, then tries the whole text as one JSON value, and goes line by line when that gives no
 * object or array. Both ways lead through appendMessagesOf to PluginMessage::fromJson, which
 * passes the items to the readers of their types. One warnings list travels down through these
 * steps, so an unreadable line or a refused item is noted while the rest is still read.
 */
#include "plugins/protocol/plugin_message.h"

#include <QByteArray>
#include <QUtf8StringView>

#include <algorithm>
#include <iterator>
#include <string_view>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/ordered_json_reader.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

// The type is tested first because get_ref throws when the value holds no string.
bool isText(const PluginJson& value, std::string_view text) {
    return value.is_string() && value.get_ref<const std::string&>() == text;
}

// Gives the type words for the warnings of itemsOf. Signed and unsigned integers share one word,
// as they differ only in how the library stores them.
QString jsonTypeName(const PluginJson& value) {
    switch (value.type()) {
        case PluginJson::value_t::string:
            return QStringLiteral("text");
        case PluginJson::value_t::number_integer:
        case PluginJson::value_t::number_unsigned:
            return QStringLiteral("integer");
        case PluginJson::value_t::number_float:
            return QStringLiteral("real number");
        case PluginJson::value_t::boolean:
            return QStringLiteral("boolean");
        case PluginJson::value_t::array:
            return QStringLiteral("array");
        case PluginJson::value_t::object:
            return QStringLiteral("object");
        default:
            return QStringLiteral("null");
    }
}

// The items of one kind: each object through the kind's reader; a refused item or one that is
// no object is skipped with a warning naming the member.
template <typename Item>
QList<Item> itemsOf(const PluginJson& message, const char* key, QStringList& warnings) {
    QList<Item> items;
    const PluginJson& elements = plugin_protocol::member(message, key);
    // An absent member, or one that is no array, gives an empty list without a warning.
    if (!elements.is_array()) {
        return items;
    }
    items.reserve(qsizetype(elements.size()));
    for (const PluginJson& element : elements) {
        if (!element.is_object()) {
            warnings.append(QString::fromLatin1(key) + QStringLiteral(" 跳过非对象条目：") +
                            jsonTypeName(element));
            continue;
        }
        // The try stands inside the loop so that one refused item does not end the list: of three
        // events whose second is refused, the first and third are kept.
        try {
            items.append(Item::fromJson(element));
        } catch (const FormatError& error) {
            warnings.append(QString::fromLatin1(key) + QStringLiteral(" 条目解析失败：") +
                            error.message());
        }
    }
    return items;
}

// Features that are no objects are dropped without a warning, and the type keeps its default,
// snapshot.
PluginMessage featureCollection(const PluginJson& features) {
    PluginMessage message;
    for (const PluginJson& feature : features) {
        if (feature.is_object()) {
            message.overlays.append(PluginOverlayData::fromGeoJson(feature));
        }
    }
    return message;
}

// The messages of a JSON value: an object is one, an array gives one per object element; other
// values and elements give none.
void appendMessagesOf(const PluginJson& value, QList<PluginMessage>& messages,
                      QStringList& warnings) {
    if (value.is_object()) {
        messages.append(PluginMessage::fromJson(value, warnings));
    } else if (value.is_array()) {
        // Only one level is opened: in [{}, [{}]] the inner array gives no message.
        for (const PluginJson& element : value) {
            if (element.is_object()) {
                messages.append(PluginMessage::fromJson(element, warnings));
            }
        }
    }
}

// The view borrows the bytes and must not outlive them.
std::string_view viewOf(QByteArrayView bytes) {
    return {bytes.data(), std::size_t(bytes.size())};
}

// White space as text readers trim it: ASCII blanks and line ends, and the Unicode spaces and
// byte order mark in their UTF-8 form (a payload file saved with a mark reads).
constexpr std::string_view kWideSpaces[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                            "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                            "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Takes one space off per round until nothing matches, so mixed runs go completely: a byte order
// mark, a blank and U+3000 before "{" take three rounds, of 3, 1 and 3 bytes.
QByteArrayView withoutLeadingSpace(QByteArrayView text) {
    while (!text.isEmpty()) {
        if (isAsciiSpace(text.front())) {
            text = text.sliced(1);
            continue;
        }
        // Whole sequences are compared and cut, since these spaces are two or three bytes long and
        // removing part of one would leave broken UTF-8.
        const auto wide = std::find_if(
            std::begin(kWideSpaces), std::end(kWideSpaces),
            [text](std::string_view space) { return viewOf(text).starts_with(space); });
        if (wide == std::end(kWideSpaces)) {
            break;
        }
        text = text.sliced(qsizetype(wide->size()));
    }
    return text;
}

// The counterpart for the end of the text. A match cannot start inside another character, because
// each listed sequence begins with a UTF-8 lead byte. Only the local view shrinks.
QByteArrayView withoutTrailingSpace(QByteArrayView text) {
    while (!text.isEmpty()) {
        if (isAsciiSpace(text.back())) {
            text.chop(1);
            continue;
        }
        const auto wide =
            std::find_if(std::begin(kWideSpaces), std::end(kWideSpaces),
                         [text](std::string_view space) { return viewOf(text).ends_with(space); });
        if (wide == std::end(kWideSpaces)) {
            break;
        }
        text.chop(qsizetype(wide->size()));
    }
    return text;
}

// The lines of the text, parted at "\n", "\r\n" and "\r" (bytes no UTF-8 sequence holds).
QList<QByteArrayView> linesOf(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.append(text.sliced(start, i - start));
            // Steps over the line feed of a "\r\n", which would otherwise end a second, empty
            // line: "a\r\nb" gives just "a" and "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // What follows the last line end is a line as well, even when empty, so the list has at least
    // one entry; messagesOfLines skips the empty ones.
    lines.append(text.sliced(start));
    return lines;
}

QList<PluginMessage> messagesOfLines(QByteArrayView text, QStringList& warnings) {
    QList<PluginMessage> messages;
    for (QByteArrayView line : linesOf(text)) {
        // Trimming comes before the tests, so that indented comment lines are recognised and lines
        // of mere white space count as blank.
        line = withoutTrailingSpace(withoutLeadingSpace(line));
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("//")) {
            continue;
        }
        const ordered_json_reader::Reading read = ordered_json_reader::read(viewOf(line));
        if (!read.value) {
            warnings.append(QStringLiteral("跳过无法解析的一行：") +
                            QString::fromStdString(read.fault));
            continue;
        }
        // A line that is valid JSON but neither object nor array, such as 42, adds no message and
        // no warning.
        appendMessagesOf(*read.value, messages, warnings);
    }
    return messages;
}

}  // namespace

QList<PluginMessage> PluginMessage::parseText(QByteArrayView text, QStringList& warnings) {
    // Bytes that are no UTF-8 read as replacement characters, as a text decoder has them; text
    // that is UTF-8, the rule, is read where it lies.
    QByteArray repaired;
    // Inside this branch the view is pointed at the repaired bytes, which is why their array is
    // declared outside it: it has to live until parsing ends.
    if (!QUtf8StringView(text).isValidUtf8()) {
        repaired = QString::fromUtf8(text).toUtf8();
        text = repaired;
    }
    const QByteArrayView rest = withoutLeadingSpace(text);
    if (rest.isEmpty()) {
        return {};
    }
    // A fault of this first attempt is not reported, because a payload with one object per line is
    // expected to fail here and then be read by its lines.
    if (const ordered_json_reader::Reading whole = ordered_json_reader::read(viewOf(rest));
        whole.value && (whole.value->is_object() || whole.value->is_array())) {
        QList<PluginMessage> messages;
        appendMessagesOf(*whole.value, messages, warnings);
        return messages;
    }
    // The untrimmed text can be passed on, since each line is trimmed by itself.
    return messagesOfLines(text, warnings);
}

PluginMessage PluginMessage::fromJson(const nlohmann::ordered_json& json, QStringList& warnings) {
    PluginMessage message;
    if (!json.is_object()) {
        return message;
    }
    const PluginJson& type = plugin_protocol::member(json, "type");
    // Both conditions must hold: a "FeatureCollection" whose "features" is no array is read as an
    // ordinary message and becomes a snapshot.
    if (const PluginJson& features = plugin_protocol::member(json, "features");
        isText(type, "FeatureCollection") && features.is_array()) {
        return featureCollection(features);
    }
    // Only the exact text "patch" makes a patch; an absent or unknown type means snapshot.
    message.type = isText(type, "patch") ? PluginMessageType::patch : PluginMessageType::snapshot;
    message.events = itemsOf<PluginEventData>(json, "events", warnings);
    message.stations = itemsOf<PluginStationData>(json, "stations", warnings);
    message.overlays = itemsOf<PluginOverlayData>(json, "overlays", warnings);
    message.cards = itemsOf<PluginCardData>(json, "cards", warnings);
    message.metrics = itemsOf<PluginMetricData>(json, "metrics", warnings);
    message.tiles = itemsOf<PluginTileData>(json, "tiles", warnings);
    message.actions = itemsOf<PluginActionData>(json, "actions", warnings);
    message.notifications = itemsOf<PluginNotificationData>(json, "notifications", warnings);
    message.rules = itemsOf<PluginRuleData>(json, "rules", warnings);
    message.logs = itemsOf<PluginLogData>(json, "logs", warnings);
    // Sounds and theme are maps of text, not lists of items, so they bypass itemsOf and its
    // warnings.
    message.sounds = plugin_protocol::textMap(plugin_protocol::member(json, "sounds"));
    message.theme = plugin_protocol::textMap(plugin_protocol::member(json, "theme"));
    return message;
}

}  // namespace varnek
