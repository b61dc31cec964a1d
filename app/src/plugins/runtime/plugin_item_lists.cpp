#include "plugins/runtime/plugin_item_lists.h"

#include <algorithm>

#include "io/number_text.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

template <class Item>
Item prefixed(Item item, const QString& pluginId) {
    item.id = pluginId + u':' + item.id;
    return item;
}

PluginStationData storedStation(PluginStationData station, const QString& pluginId) {
    if (station.kind.isEmpty()) {
        station.kind = QStringLiteral("插件:") + pluginId;
    }
    return prefixed(std::move(station), pluginId);
}

template <class Item, class Store>
void merge(QList<Item>& held, const QList<Item>& incoming, PluginMessageType type,
           const Store& store) {
    for (const Item& item : incoming) {
        Item stored = store(item);
        if (type == PluginMessageType::patch) {
            const auto same = std::find_if(held.begin(), held.end(),
                                           [&](const Item& h) { return h.id == stored.id; });
            if (same != held.end()) {
                *same = std::move(stored);
                continue;
            }
        }
        held.append(std::move(stored));
    }
}

template <class Item>
void mergeDeclared(QList<Item>& held, const QList<Item>& incoming, PluginMessageType type,
                   bool declared) {
    if (declared) {
        merge(held, incoming, type, [](const Item& item) { return item; });
    }
}

template <class Item>
void emptyWhenBrought(QList<Item>& held, const QList<Item>& incoming) {
    if (!incoming.isEmpty()) {
        held.clear();
    }
}

template <class Item>
void capOldest(QList<Item>& held, const char* key, QList<PluginLogData>& logs) {
    const qsizetype over = held.size() - PluginItemLists::kMaxItemsPerKind;
    if (over > 0) {
        held.remove(0, over);
        logs.append(
            {PluginLogLevel::warning, QStringLiteral("%1 超过 %2 条上限，已丢弃最早的 %3 条")
                                          .arg(QString::fromLatin1(key))
                                          .arg(PluginItemLists::kMaxItemsPerKind)
                                          .arg(over)});
    }
}

}  // namespace

qsizetype PluginItemLists::countedItems() const {
    return events.size() + stations.size() + overlays.size() + cards.size() + metrics.size() +
           notifications.size();
}

QList<PluginLogData> PluginItemLists::apply(const PluginMessage& message,
                                            const PluginManifest& manifest) {
    const QString& pluginId = manifest.id;
    const PluginMessageType type = message.type;
    if (type == PluginMessageType::snapshot) {
        emptyWhenBrought(events, message.events);
        emptyWhenBrought(stations, message.stations);
        emptyWhenBrought(overlays, message.overlays);
        emptyWhenBrought(cards, message.cards);
        emptyWhenBrought(metrics, message.metrics);
        emptyWhenBrought(tiles, message.tiles);
        emptyWhenBrought(actions, message.actions);
        emptyWhenBrought(notifications, message.notifications);
    }
    if (manifest.has(PluginCapability::events)) {
        merge(events, message.events, type,
              [&](const PluginEventData& event) { return prefixed(event, pluginId); });
    }
    if (manifest.has(PluginCapability::stations)) {
        merge(stations, message.stations, type,
              [&](const PluginStationData& station) { return storedStation(station, pluginId); });
    }
    if (manifest.has(PluginCapability::overlay)) {
        merge(overlays, message.overlays, type,
              [&](const PluginOverlayData& overlay) { return prefixed(overlay, pluginId); });
    }
    mergeDeclared(cards, message.cards, type, manifest.has(PluginCapability::cards));
    mergeDeclared(metrics, message.metrics, type, manifest.has(PluginCapability::metrics));
    mergeDeclared(tiles, message.tiles, type, manifest.has(PluginCapability::tiles));
    mergeDeclared(actions, message.actions, type, manifest.has(PluginCapability::actions));
    mergeDeclared(notifications, message.notifications, type,
                  manifest.has(PluginCapability::notifications));
    if (manifest.has(PluginCapability::rules)) {
        for (const PluginRuleData& rule : message.rules) {
            applyRule(rule);
        }
    }

    QList<PluginLogData> logs = message.logs;
    capOldest(events, "events", logs);
    capOldest(stations, "stations", logs);
    capOldest(overlays, "overlays", logs);
    capOldest(cards, "cards", logs);
    capOldest(metrics, "metrics", logs);
    capOldest(tiles, "tiles", logs);
    capOldest(actions, "actions", logs);
    capOldest(notifications, "notifications", logs);
    return logs;
}

void PluginItemLists::applyRule(const PluginRuleData& rule) {
    const bool onMetrics = rule.target == QStringLiteral("metrics");
    if (!onMetrics && rule.target != QStringLiteral("events")) {
        return;
    }
    if (rule.op == QStringLiteral("keep")) {
        if (onMetrics) {
            metrics.removeIf([&](const PluginMetricData& m) { return !rule.matches(m.value); });
        } else {
            events.removeIf(
                [&](const PluginEventData& e) { return !rule.matches(e.magnitude.value_or(0.0)); });
        }
        return;
    }
    if (!onMetrics) {
        return;
    }
    if (rule.op == QStringLiteral("color")) {
        const std::optional<quint32> color =
            plugin_protocol::parseColor(PluginJson(rule.set.toStdString()));
        if (!color) {
            return;
        }
        for (PluginMetricData& metric : metrics) {
            if (rule.matches(metric.value)) {
                metric.color = color;
            }
        }
    } else if (rule.op == QStringLiteral("derive")) {
        for (const PluginMetricData& metric : metrics) {
            if (!rule.matches(metric.value)) {
                continue;
            }
            const QString id = QStringLiteral("derived:") + metric.id;
            cards.removeIf([&](const PluginCardData& card) { return card.id == id; });
            PluginCardData card;
            card.id = id;
            card.title = rule.set.isEmpty() ? metric.label : rule.set;
            card.body = numberText(metric.value) + metric.unit;
            card.priority = 10;
            cards.append(std::move(card));
        }
    }
}

}  // namespace varnek
