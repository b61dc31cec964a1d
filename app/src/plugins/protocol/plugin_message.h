#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include "plugins/protocol/plugin_card_data.h"
#include "plugins/protocol/plugin_event_data.h"
#include "plugins/protocol/plugin_log_data.h"
#include "plugins/protocol/plugin_metric_data.h"
#include "plugins/protocol/plugin_offer_data.h"
#include "plugins/protocol/plugin_overlay_data.h"
#include "plugins/protocol/plugin_rule_data.h"
#include "plugins/protocol/plugin_station_data.h"

namespace varnek {

// A snapshot replaces what the plugin published; a patch adds to it (the worker decides).
enum class PluginMessageType { snapshot, patch };

// One message of a plugin: its items by kind, in the order sent. Immutable once read.
struct PluginMessage {
    PluginMessageType type = PluginMessageType::snapshot;
    QList<PluginEventData> events{};
    QList<PluginStationData> stations{};
    QList<PluginOverlayData> overlays{};
    QList<PluginCardData> cards{};
    QList<PluginMetricData> metrics{};
    QList<PluginTileData> tiles{};
    QList<PluginActionData> actions{};
    QList<PluginNotificationData> notifications{};
    QList<PluginRuleData> rules{};
    QList<PluginLogData> logs{};
    QMap<QString, QString> sounds{};
    QMap<QString, QString> theme{};

    // Reads a payload of UTF-8 text (bytes that are no UTF-8 read as replacement characters):
    // one JSON object, a JSON array of message objects, or, when the whole text is neither, one
    // object or array per line, with blank lines and lines beginning with "#" or "//" skipped.
    // Never fails: what does not read is skipped, and told in the warnings, to which this
    // appends:
    //   "跳过无法解析的一行：" and the JSON reader's fault, for a line that is no JSON;
    //   "<key> 条目解析失败：" and the error, for an item its reader refused;
    //   "<key> 跳过非对象条目：" and the JSON type's name, for an item that is no object.
    static QList<PluginMessage> parseText(QByteArrayView text, QStringList& warnings);
    // Reads one message object; anything else is the empty snapshot. A GeoJSON feature
    // collection is a snapshot of one overlay per feature object, nothing else.
    static PluginMessage fromJson(const nlohmann::ordered_json& json, QStringList& warnings);

    bool operator==(const PluginMessage&) const = default;
};

}  // namespace varnek
