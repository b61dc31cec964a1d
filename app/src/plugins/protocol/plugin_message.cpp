#include "plugins/protocol/plugin_message.h"

#include <QByteArray>
#include <QStringView>

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/ordered_json_reader.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

using plugin_protocol::Json;

bool isText(const Json& value, std::string_view text) {
    return value.is_string() && value.get_ref<const std::string&>() == text;
}

QString jsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return QStringLiteral("text");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("integer");
        case Json::value_t::number_float:
            return QStringLiteral("real number");
        case Json::value_t::boolean:
            return QStringLiteral("boolean");
        case Json::value_t::array:
            return QStringLiteral("array");
        case Json::value_t::object:
            return QStringLiteral("object");
        default:
            return QStringLiteral("null");
    }
}

// The items of one kind: each object through the kind's reader; a refused item or one that is
// no object is skipped with a warning naming the member.
template <typename Item>
QList<Item> itemsOf(const Json& message, const char* key, QStringList& warnings) {
    QList<Item> items;
    const Json& elements = plugin_protocol::member(message, key);
    if (!elements.is_array()) {
        return items;
    }
    items.reserve(qsizetype(elements.size()));
    for (const Json& element : elements) {
        if (!element.is_object()) {
            warnings.append(QString::fromLatin1(key) + QStringLiteral(" 跳过非对象条目：") +
                            jsonTypeName(element));
            continue;
        }
        try {
            items.append(Item::fromJson(element));
        } catch (const FormatError& error) {
            warnings.append(QString::fromLatin1(key) + QStringLiteral(" 条目解析失败：") +
                            error.message());
        }
    }
    return items;
}

PluginMessage featureCollection(const Json& features) {
    PluginMessage message;
    for (const Json& feature : features) {
        if (feature.is_object()) {
            message.overlays.append(PluginOverlayData::fromGeoJson(feature));
        }
    }
    return message;
}

// The messages of a JSON value: an object is one, an array gives one per object element; other
// values and elements give none.
void appendMessagesOf(const Json& value, QList<PluginMessage>& messages, QStringList& warnings) {
    if (value.is_object()) {
        messages.append(PluginMessage::fromJson(value, warnings));
    } else if (value.is_array()) {
        for (const Json& element : value) {
            if (element.is_object()) {
                messages.append(PluginMessage::fromJson(element, warnings));
            }
        }
    }
}

struct Decoded {
    std::optional<Json> value{};
    QString fault{};  // when there is no value
};

Decoded decoded(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    try {
        return {ordered_json_reader::decode(
            std::string_view(utf8.constData(), std::size_t(utf8.size())))};
    } catch (const FormatError& error) {
        return {std::nullopt, error.message()};
    }
}

// The lines of the text, parted at "\n", "\r\n" and "\r".
QList<QStringView> linesOf(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            lines.append(text.sliced(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.append(text.sliced(start));
    return lines;
}

QList<PluginMessage> messagesOfLines(QStringView text, QStringList& warnings) {
    QList<PluginMessage> messages;
    for (QStringView line : linesOf(text)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u"//")) {
            continue;
        }
        const Decoded read = decoded(line);
        if (!read.value) {
            warnings.append(QStringLiteral("跳过无法解析的一行：") + read.fault);
            continue;
        }
        appendMessagesOf(*read.value, messages, warnings);
    }
    return messages;
}

}  // namespace

QList<PluginMessage> PluginMessage::parseText(const QString& text, QStringList& warnings) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    if (start == text.size()) {
        return {};
    }
    if (const Decoded whole = decoded(QStringView(text).sliced(start));
        whole.value && (whole.value->is_object() || whole.value->is_array())) {
        QList<PluginMessage> messages;
        appendMessagesOf(*whole.value, messages, warnings);
        return messages;
    }
    return messagesOfLines(text, warnings);
}

PluginMessage PluginMessage::fromJson(const nlohmann::ordered_json& json, QStringList& warnings) {
    PluginMessage message;
    if (!json.is_object()) {
        return message;
    }
    const Json& type = plugin_protocol::member(json, "type");
    if (const Json& features = plugin_protocol::member(json, "features");
        isText(type, "FeatureCollection") && features.is_array()) {
        return featureCollection(features);
    }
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
    message.sounds = plugin_protocol::textMap(plugin_protocol::member(json, "sounds"));
    message.theme = plugin_protocol::textMap(plugin_protocol::member(json, "theme"));
    return message;
}

}  // namespace varnek
