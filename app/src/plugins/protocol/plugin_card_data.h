#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// One labelled line of an information card.
struct PluginCardRow {
    QString label{};
    QString value{};

    bool operator==(const PluginCardRow&) const = default;
};

// An information card published by a plugin.
struct PluginCardData {
    QString id{};
    QString title = QStringLiteral("信息卡");
    QString subtitle{};
    QString body{};
    QList<PluginCardRow> rows{};
    QString url{};
    qint64 priority = 0;  // higher cards come first

    // Reads a card object (anything else as an empty one). "rows" is an array of objects with
    // "label" (or "key") and "value", or an object whose members are the rows in their order.
    // Without an "id" the card gets "card_" and a drawn number. Fails with RangeError for a
    // priority that is no 64-bit integer.
    static PluginCardData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginCardData&) const = default;
};

}  // namespace varnek
