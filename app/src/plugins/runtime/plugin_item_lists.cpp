/*
 * Applies a plugin's messages to its held lists and keeps three things in step for each kind: the
 * items, the index from id to position, and the changes noted for a reader. A message passes
 * through in a fixed order: a snapshot empties the kinds it brings, declared kinds are merged,
 * rules work on the merged result, and the caps come last so that they also cover cards a rule
 * added. Code that moves or removes items must bring the index up to date and mark the list
 * reshaped, because later patches rely on the positions.
 */
#include "plugins/runtime/plugin_item_lists.h"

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

// Positions noted earlier may no longer point at the same items, so they are cleared. The flag
// stays set until the changes are taken, and merge() notes no positions meanwhile.
void noteReshaped(PluginItemChanges& changes) {
    changes.reshaped = true;
    changes.replaced.clear();
}

// The store function gives an item the form it is held in, and the lookup uses that stored id: for
// plugin p, a patch of event 7 searches for "p:7". Messages other than patches append without a
// lookup, so an id can be held twice; the index keeps pointing at the first.
template <class Item, class Store>
void merge(QList<Item>& held, PluginItemIndex& index, PluginItemChanges& changes,
           const QList<Item>& incoming, PluginMessageType type, const Store& store) {
    for (const Item& item : incoming) {
        Item stored = store(item);
        if (type == PluginMessageType::patch) {
            if (const std::optional<qsizetype> same = index.positionOf(stored.id)) {
                // The new item has the same id and position as the old one, so the index needs no
                // update.
                held[*same] = std::move(stored);
                // Changes nobody takes are bounded by the list.
                if (changes.replaced.size() >= held.size()) {
                    // One position may be noted more than once. With 3 items held, three
                    // replacements are noted and a fourth turns them into a reshape, which tells
                    // the reader to take the whole list.
                    noteReshaped(changes);
                } else if (!changes.reshaped) {
                    changes.replaced.append(*same);
                }
                continue;
            }
        }
        // This must come before the append: held.size() is still the position the item will take,
        // and its id has not been moved away yet.
        index.appended(stored.id, held.size());
        held.append(std::move(stored));
        noteReshaped(changes);
    }
}

template <class Item>
void mergeDeclared(QList<Item>& held, PluginItemIndex& index, PluginItemChanges& changes,
                   const QList<Item>& incoming, PluginMessageType type, bool declared) {
    if (declared) {
        merge(held, index, changes, incoming, type, [](const Item& item) { return item; });
    }
}

// A kind the snapshot brings no items for keeps what it holds, so an empty list in a snapshot does
// not clear that kind.
template <class Item>
void emptyWhenBrought(QList<Item>& held, PluginItemIndex& index, PluginItemChanges& changes,
                      const QList<Item>& incoming) {
    if (!incoming.isEmpty()) {
        held.clear();
        index.clear();
        noteReshaped(changes);
    }
}

// With 10003 items held, the first 3 go and one warning is logged. dropFront() removes them from
// the list as well as from the index, so the list must not be cut here again.
template <class Item>
void capOldest(QList<Item>& held, PluginItemIndex& index, PluginItemChanges& changes,
               const char* key, QList<PluginLogData>& logs) {
    const qsizetype over = held.size() - PluginItemLists::kMaxItemsPerKind;
    if (over > 0) {
        index.dropFront(held, over);
        noteReshaped(changes);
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
    Indexes& at = m_indexes;
    Changes& noted = m_changes;
    if (type == PluginMessageType::snapshot) {
        emptyWhenBrought(events, at.events, noted.events, message.events);
        emptyWhenBrought(stations, at.stations, noted.stations, message.stations);
        emptyWhenBrought(overlays, at.overlays, noted.overlays, message.overlays);
        emptyWhenBrought(cards, at.cards, noted.cards, message.cards);
        emptyWhenBrought(metrics, at.metrics, noted.metrics, message.metrics);
        emptyWhenBrought(tiles, at.tiles, noted.tiles, message.tiles);
        emptyWhenBrought(actions, at.actions, noted.actions, message.actions);
        emptyWhenBrought(notifications, at.notifications, noted.notifications,
                         message.notifications);
    }
    if (manifest.has(PluginCapability::events)) {
        merge(events, at.events, noted.events, message.events, type,
              [&](const PluginEventData& event) { return prefixed(event, pluginId); });
    }
    if (manifest.has(PluginCapability::stations)) {
        merge(stations, at.stations, noted.stations, message.stations, type,
              [&](const PluginStationData& station) { return storedStation(station, pluginId); });
    }
    if (manifest.has(PluginCapability::overlay)) {
        merge(overlays, at.overlays, noted.overlays, message.overlays, type,
              [&](const PluginOverlayData& overlay) { return prefixed(overlay, pluginId); });
    }
    mergeDeclared(cards, at.cards, noted.cards, message.cards, type,
                  manifest.has(PluginCapability::cards));
    mergeDeclared(metrics, at.metrics, noted.metrics, message.metrics, type,
                  manifest.has(PluginCapability::metrics));
    mergeDeclared(tiles, at.tiles, noted.tiles, message.tiles, type,
                  manifest.has(PluginCapability::tiles));
    mergeDeclared(actions, at.actions, noted.actions, message.actions, type,
                  manifest.has(PluginCapability::actions));
    mergeDeclared(notifications, at.notifications, noted.notifications, message.notifications, type,
                  manifest.has(PluginCapability::notifications));
    // Rules run over all the items held, not only those this message brought, and in the message's
    // order, so a later rule sees what an earlier one left.
    if (manifest.has(PluginCapability::rules)) {
        for (const PluginRuleData& rule : message.rules) {
            applyRule(rule);
        }
    }

    QList<PluginLogData> logs = message.logs;
    capOldest(events, at.events, noted.events, "events", logs);
    capOldest(stations, at.stations, noted.stations, "stations", logs);
    capOldest(overlays, at.overlays, noted.overlays, "overlays", logs);
    capOldest(cards, at.cards, noted.cards, "cards", logs);
    capOldest(metrics, at.metrics, noted.metrics, "metrics", logs);
    capOldest(tiles, at.tiles, noted.tiles, "tiles", logs);
    capOldest(actions, at.actions, noted.actions, "actions", logs);
    capOldest(notifications, at.notifications, noted.notifications, "notifications", logs);
    return logs;
}

// A rule with another target or an unknown op changes nothing. Events support only "keep"; "color"
// and "derive" need metrics.
void PluginItemLists::applyRule(const PluginRuleData& rule) {
    const bool onMetrics = rule.target == QStringLiteral("metrics");
    if (!onMetrics && rule.target != QStringLiteral("events")) {
        return;
    }
    if (rule.op == QStringLiteral("keep")) {
        if (onMetrics) {
            metrics.removeIf([&](const PluginMetricData& m) { return !rule.matches(m.value); });
            // Removing items from the middle shifts those behind them, which the index cannot
            // follow step by step, so it is rebuilt.
            m_indexes.metrics.rebuild(metrics);
            noteReshaped(m_changes.metrics);
        } else {
            // An event without a magnitude is matched as 0, so it goes whenever the rule does not
            // match 0.
            events.removeIf(
                [&](const PluginEventData& e) { return !rule.matches(e.magnitude.value_or(0.0)); });
            m_indexes.events.rebuild(events);
            noteReshaped(m_changes.events);
        }
        return;
    }
    if (!onMetrics) {
        return;
    }
    if (rule.op == QStringLiteral("color")) {
        // The text is wrapped as a JSON string for parseColor(); when that yields no color, the
        // metrics stay as they are.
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
        // Colors change in place, so the index still holds and only the reader has to be told.
        noteReshaped(m_changes.metrics);
    } else if (rule.op == QStringLiteral("derive")) {
        for (const PluginMetricData& metric : metrics) {
            if (!rule.matches(metric.value)) {
                continue;
            }
            const QString id = QStringLiteral("derived:") + metric.id;
            // The metric cpu gives the card "derived:cpu". Removing a card already held under that
            // id first makes a repeated rule refresh it instead of adding a second; the fresh card
            // goes to the end.
            cards.removeIf([&](const PluginCardData& card) { return card.id == id; });
            PluginCardData card;
            card.id = id;
            card.title = rule.set.isEmpty() ? metric.label : rule.set;
            card.body = numberText(metric.value) + metric.unit;
            card.priority = 10;
            cards.append(std::move(card));
        }
        // The loop above does not use the index, so one rebuild after all the removals and appends
        // is enough.
        m_indexes.cards.rebuild(cards);
        noteReshaped(m_changes.cards);
    }
}

}  // namespace varnek
