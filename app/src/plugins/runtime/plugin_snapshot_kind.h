#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

#include "plugins/plugin_snapshot.h"
#include "plugins/runtime/plugin_item_lists.h"

namespace varnek {

// One kind's list of the snapshot, made from the plugins' lists of it in turn and remade only
// where they changed. A snapshot's lists are shared with its readers and never edited, so an
// edit copies the list whole: instead, the list of the snapshot before last is kept aside and
// brought up to date where the last two builds changed. Once the readers have let go of that
// snapshot nobody else holds it, and a build costs the items that changed, not the items held.
template <class Item>
class PluginSnapshotKind {
public:
    using List = QList<SourcedItem<Item>>;

    // One plugin's items of the kind.
    struct Part {
        const QString* pluginId;
        const QString* pluginName;
        bool alert;
        const QList<Item>* items;
        const PluginItemChanges* changes;  // since the last build
    };
    // Puts a list in an order of its own; such a list is always made anew.
    using Order = std::function<void(List&)>;

    List build(const QList<Part>& parts, const Order& order = {}) {
        Layout layout;
        bool changed = false;
        bool reshaped = false;
        for (const Part& part : parts) {
            layout.append({*part.pluginId, part.items->size()});
            changed = changed || part.changes->any();
            reshaped = reshaped || part.changes->reshaped;
        }
        const bool sameLayout = layout == m_layout;
        if (sameLayout && !changed) {
            return m_latest;
        }
        const bool patchable = sameLayout && !reshaped && !order;
        QList<Replaced> replaced;
        List next;
        if (patchable) {
            for (qsizetype part = 0; part < parts.size(); ++part) {
                for (const qsizetype position : parts[part].changes->replaced) {
                    replaced.append({part, position});
                }
            }
            QList<Replaced> outdated = replaced;
            if (m_spareLagsByLastReplaced) {
                next = std::move(m_spare);
                outdated += m_lastReplaced;
            } else {
                next = m_latest;
            }
            const QList<qsizetype> offsets = offsetsOf(layout);
            for (const auto& [part, position] : outdated) {
                next[offsets[part] + position] = sourced(parts[part], position);
            }
        } else {
            next.reserve(totalOf(layout));
            for (const Part& part : parts) {
                for (qsizetype position = 0; position < part.items->size(); ++position) {
                    next.append(sourced(part, position));
                }
            }
            if (order) {
                order(next);
            }
        }
        m_spare = std::exchange(m_latest, std::move(next));
        m_lastReplaced = patchable ? std::move(replaced) : QList<Replaced>();
        m_spareLagsByLastReplaced = patchable;
        m_layout = std::move(layout);
        return m_latest;
    }

    // Forgets what was built: the next build makes the list anew.
    void reset() { *this = PluginSnapshotKind(); }

private:
    // Each part's plugin and item count.
    using Layout = QList<std::pair<QString, qsizetype>>;
    // A part and a position in its items.
    using Replaced = std::pair<qsizetype, qsizetype>;

    static QList<qsizetype> offsetsOf(const Layout& layout) {
        QList<qsizetype> offsets;
        qsizetype offset = 0;
        for (const auto& [plugin, count] : layout) {
            offsets.append(offset);
            offset += count;
        }
        return offsets;
    }

    static qsizetype totalOf(const Layout& layout) {
        qsizetype total = 0;
        for (const auto& [plugin, count] : layout) {
            total += count;
        }
        return total;
    }

    static SourcedItem<Item> sourced(const Part& part, qsizetype position) {
        const Item& item = (*part.items)[position];
        return {*part.pluginId, *part.pluginName, item, item.id, part.alert};
    }

    List m_latest;
    List m_spare;
    Layout m_layout;
    // The spare list is the latest one but for these items, which the last build replaced.
    QList<Replaced> m_lastReplaced;
    bool m_spareLagsByLastReplaced = false;
};

}  // namespace varnek
