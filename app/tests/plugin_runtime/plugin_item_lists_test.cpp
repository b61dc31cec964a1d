#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "plugins/runtime/plugin_item_lists.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

PluginManifest manifestWith(const char* capabilities) {
    const QByteArray text = QStringLiteral(R"({"schema": 1, "id": "p", "name": "P",)"
                                           R"( "version": "1", "capabilities": %1,)"
                                           R"( "transport": {"type": "file", "file": "d.json"}})")
                                .arg(QString::fromLatin1(capabilities))
                                .toUtf8();
    return PluginManifest::parse(text).first;
}

PluginMessage messageOf(const char* json) {
    QStringList warnings;
    const QList<PluginMessage> messages = PluginMessage::parseText(QByteArray(json), warnings);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    return messages.value(0);
}

template <class Item>
QStringList idsOf(const QList<Item>& items) {
    QStringList ids;
    for (const Item& item : items) {
        ids.append(item.id);
    }
    return ids;
}

const PluginManifest kAll =
    manifestWith(R"(["events", "stations", "overlay", "cards", "metrics", "rules"])");

TEST(PluginItemLists, MergesSnapshotsAndPatchesUnderThePluginsIds) {
    PluginItemLists lists;
    lists.apply(messageOf(R"({"events": [{"id": "e1", "title": "a"}, {"id": "e1", "title": "b"}],
                              "stations": [{"id": "s1"}, {"id": "s2", "kind": "K-NET"}],
                              "cards": [{"id": "c1", "title": "old"}, {"id": "c2"}]})"),
                kAll);
    EXPECT_EQ(idsOf(lists.events), QStringList({"p:e1", "p:e1"}));
    EXPECT_EQ(lists.stations[0].kind, QStringLiteral("插件:p"));
    EXPECT_EQ(lists.stations[1].kind, QStringLiteral("K-NET"));

    lists.apply(messageOf(R"({"type": "patch", "events": [{"id": "e1", "title": "c"},
                              {"id": "e2"}], "cards": [{"id": "c1", "title": "new"}]})"),
                kAll);
    EXPECT_EQ(idsOf(lists.events), QStringList({"p:e1", "p:e1", "p:e2"}));
    EXPECT_EQ(lists.events[0].title, QStringLiteral("c"));
    EXPECT_EQ(lists.events[1].title, QStringLiteral("b"));
    EXPECT_EQ(idsOf(lists.cards), QStringList({"c1", "c2"}));
    EXPECT_EQ(lists.cards[0].title, QStringLiteral("new"));

    // A snapshot replaces only the kinds it brings.
    lists.apply(messageOf(R"({"metrics": [{"id": "m1", "value": 2}]})"), kAll);
    EXPECT_EQ(lists.events.size(), 3);
    EXPECT_EQ(lists.countedItems(), 3 + 2 + 2 + 1);
}

TEST(PluginItemLists, DropsKindsTheManifestDoesNotDeclare) {
    PluginItemLists lists;
    const QList<PluginLogData> logs =
        lists.apply(messageOf(R"({"events": [{"id": "e"}], "metrics": [{"id": "m"}],
                      "logs": [{"level": "warning", "message": "hi"}],
                      "rules": [{"target": "metrics", "op": "derive"}]})"),
                    manifestWith(R"(["metrics"])"));
    EXPECT_TRUE(lists.events.isEmpty());
    EXPECT_EQ(idsOf(lists.metrics), QStringList{"m"});
    EXPECT_TRUE(lists.cards.isEmpty());  // rules not declared
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].message, QStringLiteral("hi"));
}

TEST(PluginItemLists, AppliesRules) {
    PluginItemLists lists;
    lists.apply(messageOf(R"({"events": [{"id": "a", "magnitude": 4}, {"id": "b", "magnitude": 4.5},
                              {"id": "c"}],
                              "metrics": [{"id": "pga", "label": "PGA", "value": 3, "unit": "gal"},
                                          {"id": "low", "value": 0.5}],
                              "rules": [{"target": "events", "op": "keep", "comparator": ">",
                                         "threshold": 4},
                                        {"target": "metrics", "op": "color", "comparator": ">=",
                                         "threshold": 1, "set": "red"},
                                        {"target": "metrics", "op": "derive", "comparator": ">=",
                                         "threshold": 1},
                                        {"target": "metrics", "op": "derive", "comparator": ">=",
                                         "threshold": 1}]})"),
                kAll);
    EXPECT_EQ(idsOf(lists.events), QStringList{"p:b"});
    EXPECT_TRUE(lists.metrics[0].color.has_value());
    EXPECT_FALSE(lists.metrics[1].color.has_value());
    ASSERT_EQ(idsOf(lists.cards), QStringList{"derived:pga"});
    EXPECT_EQ(lists.cards[0].title, QStringLiteral("PGA"));
    EXPECT_EQ(lists.cards[0].body, QStringLiteral("3.0gal"));
    EXPECT_EQ(lists.cards[0].priority, 10);
}

TEST(PluginItemLists, KeepsTheNewestItemsOfAFloodedKind) {
    PluginItemLists lists;
    QByteArray events = "{\"type\": \"patch\", \"events\": [";
    for (int i = 0; i < PluginItemLists::kMaxItemsPerKind + 5; ++i) {
        events += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(i) + "\"}";
    }
    events += "]}";
    const QList<PluginLogData> logs = lists.apply(messageOf(events.constData()), kAll);
    ASSERT_EQ(lists.events.size(), PluginItemLists::kMaxItemsPerKind);
    EXPECT_EQ(lists.events.first().id, QStringLiteral("p:5"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].level, PluginLogLevel::warning);
}

}  // namespace
}  // namespace varnek
