#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace varnek {

// A text-keyed map that remembers the order of first insertion: replacing a
// value keeps its place, a removed key that comes back goes to the end.
template <typename V>
struct InsertionOrderedMap {
    QStringList order;
    QHash<QString, V> values;

    bool contains(const QString& key) const { return values.contains(key); }
    bool isEmpty() const { return values.isEmpty(); }

    std::optional<V> valueAt(const QString& key) const {
        const auto found = values.constFind(key);
        return found == values.constEnd() ? std::nullopt : std::optional<V>(*found);
    }

    void insert(const QString& key, V value) {
        if (!values.contains(key)) {
            order.append(key);
        }
        values.insert(key, std::move(value));
    }

    // Keeps the value already stored under the key.
    void insertFirst(const QString& key, V value) {
        if (!values.contains(key)) {
            insert(key, std::move(value));
        }
    }

    void remove(const QString& key) {
        if (values.remove(key)) {
            order.removeOne(key);
        }
    }

    bool operator==(const InsertionOrderedMap&) const = default;
};

}  // namespace varnek
