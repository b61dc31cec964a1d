#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// Where the first held item of each id lies in one kind's list, so that a patch finds it without
// a search. Kept up to date as items are appended and dropped from the front, the ways a list
// grows and is capped; anything else rebuilds it.
class PluginItemIndex {
public:
    std::optional<qsizetype> positionOf(const QString& id) const {
        const auto found = m_first.constFind(id);
        return found == m_first.cend() ? std::nullopt : std::optional(*found - m_dropped);
    }

    void appended(const QString& id, qsizetype position) {
        if (m_first.contains(id)) {
            m_duplicates = true;
        } else {
            m_first.insert(id, m_dropped + position);
        }
    }

    // Drops the first count items of the indexed list.
    template <class Item>
    void dropFront(QList<Item>& items, qsizetype count) {
        if (m_duplicates) {
            // A later item of a dropped id becomes the first.
            items.remove(0, count);
            rebuild(items);
            return;
        }
        for (qsizetype position = 0; position < count; ++position) {
            m_first.remove(items[position].id);
        }
        items.remove(0, count);
        m_dropped += count;
    }

    template <class Item>
    void rebuild(const QList<Item>& items) {
        clear();
        for (qsizetype position = 0; position < items.size(); ++position) {
            appended(items[position].id, position);
        }
    }

    void clear() {
        m_first.clear();
        m_dropped = 0;
        m_duplicates = false;
    }

private:
    // Positions counted from the first item ever held since the last rebuild: dropping from the
    // front moves no entry.
    QHash<QString, qint64> m_first;
    qint64 m_dropped = 0;
    bool m_duplicates = false;
};

}  // namespace varnek
