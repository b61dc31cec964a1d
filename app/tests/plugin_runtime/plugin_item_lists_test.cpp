/*
 * Drives PluginItemLists with JSON messages and checks the lists it holds afterwards. Each apply()
 * takes a message and the plugin's manifest, changes the lists and returns the log lines the
 * message led to. A message without a type acts as a snapshot and replaces the kinds it names,
 * while a patch merges items by id. Several cases build on earlier calls to the same object, as a
 * patch has to find its item after the list was cut, replaced or filtered.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "plugin_runtime/item_messages.h"
#include "plugins/runtime/plugin_item_lists.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::manifestWith;
using testing::messageOf;

// Works for lists whose items have an id. Order and duplicates are kept, so a comparison checks
// both.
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
    // Two items with one id in a snapshot both stay. Event ids get the plugin's id and a colon in
    // front; the card ids below do not.
    EXPECT_EQ(idsOf(lists.events), QStringList({"p:e1", "p:e1"}));
    // s1 names no kind and gets one made from the plugin's id, while s2 keeps its own.
    EXPECT_EQ(lists.stations[0].kind, QStringLiteral("插件:p"));
    EXPECT_EQ(lists.stations[1].kind, QStringLiteral("K-NET"));

    lists.apply(messageOf(R"({"type": "patch", "events": [{"id": "e1", "title": "c"},
                              {"id": "e2"}], "cards": [{"id": "c1", "title": "new"}]})"),
                kAll);
    // e1 is held twice: the patch replaces the first holder and leaves the second alone. e2 is not
    // held yet and goes to the end.
    EXPECT_EQ(idsOf(lists.events), QStringList({"p:e1", "p:e1", "p:e2"}));
    EXPECT_EQ(lists.events[0].title, QStringLiteral("c"));
    EXPECT_EQ(lists.events[1].title, QStringLiteral("b"));
    EXPECT_EQ(idsOf(lists.cards), QStringList({"c1", "c2"}));
    EXPECT_EQ(lists.cards[0].title, QStringLiteral("new"));

    // A snapshot replaces only the kinds it brings.
    lists.apply(messageOf(R"({"metrics": [{"id": "m1", "value": 2}]})"), kAll);
    EXPECT_EQ(lists.events.size(), 3);
    // 3 events, 2 stations, 2 cards and the new metric, 8 together.
    EXPECT_EQ(lists.countedItems(), 3 + 2 + 2 + 1);
}

TEST(PluginItemLists, DropsKindsTheManifestDoesNotDeclare) {
    PluginItemLists lists;
    // Log lines need no declared capability: the manifest names metrics alone, yet the message's
    // log line comes back.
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
    // A magnitude of 4 is not above 4, and c has no magnitude to compare, so b alone is kept.
    EXPECT_EQ(idsOf(lists.events), QStringList{"p:b"});
    EXPECT_TRUE(lists.metrics[0].color.has_value());
    EXPECT_FALSE(lists.metrics[1].color.has_value());
    // low is under the threshold with 0.5, and two equal derive rules still make one card for pga.
    ASSERT_EQ(idsOf(lists.cards), QStringList{"derived:pga"});
    EXPECT_EQ(lists.cards[0].title, QStringLiteral("PGA"));
    // The value is written with one decimal and the unit follows without a space. The rule names
    // no priority, and the card ends up with 10.
    EXPECT_EQ(lists.cards[0].body, QStringLiteral("3.0gal"));
    EXPECT_EQ(lists.cards[0].priority, 10);
}

TEST(PluginItemLists, KeepsTheNewestItemsOfAFloodedKind) {
    PluginItemLists lists;
    QByteArray events = "{\"type\": \"patch\", \"events\": [";
    // Ids 0 to kMaxItemsPerKind + 4 are five too many: 0 to 4 are dropped and p:5 becomes the
    // first. One warning covers all five.
    for (int i = 0; i < PluginItemLists::kMaxItemsPerKind + 5; ++i) {
        events += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(i) + "\"}";
    }
    events += "]}";
    const QList<PluginLogData> logs = lists.apply(messageOf(events), kAll);
    ASSERT_EQ(lists.events.size(), PluginItemLists::kMaxItemsPerKind);
    EXPECT_EQ(lists.events.first().id, QStringLiteral("p:5"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].level, PluginLogLevel::warning);
}

TEST(PluginItemLists, APatchFindsItsItemAfterTheListWasCappedEmptiedOrFiltered) {
    // Ids 0 to n-1 in one message, with the id given first and last as well when there is one.
    const auto manyEvents = [](const char* type, int n, const char* twice) {
        QByteArray events = QByteArray(R"({"type": ")") + type + R"(", "events": [)";
        if (twice) {
            events += QByteArray(R"({"id": ")") + twice + R"(", "title": "first"},)";
        }
        for (int i = 0; i < n; ++i) {
            events += R"({"id": ")" + QByteArray::number(i) + R"("},)";
        }
        if (twice) {
            events += QByteArray(R"({"id": ")") + twice + R"(", "title": "second"},)";
        }
        // Each item brings its own comma, so the last one has to go before the list is closed, or
        // the message is not valid JSON.
        events.chop(1);
        return events + "]}";
    };
    constexpr int kMax = int(PluginItemLists::kMaxItemsPerKind);
    // The positions follow from what is left before the patch. Of kMax + 3 events, 0 to 2 are
    // dropped, so 7 sits at 4. With d given first and last the list is kMax + 1 long, its first d
    // goes, and the other one is at kMax - 1. The snapshot moves b from 1 to 0, and the keep rule
    // moves c from 2 to 1.
    const struct {
        const char* name;
        QList<QByteArray> before;
        const char* patched;
        // Where the patched item is then, and how many events there are.
        qsizetype at;
        qsizetype count;
    } cases[] = {
        {"the oldest dropped over the limit",
         {manyEvents("patch", kMax + 3, nullptr)},
         "7",
         4,
         kMax},
        {"a dropped id held a second time",
         {manyEvents("snapshot", kMax - 1, "d")},
         "d",
         kMax - 1,
         kMax},
        {"a snapshot after a patch",
         {R"({"type": "patch", "events": [{"id": "a"}, {"id": "b"}]})",
          R"({"events": [{"id": "b"}]})"},
         "b",
         0,
         1},
        {"a keep rule",
         {R"({"events": [{"id": "a", "magnitude": 4}, {"id": "b", "magnitude": 5},
                         {"id": "c", "magnitude": 6}],
              "rules": [{"target": "events", "op": "keep", "comparator": ">", "threshold": 4.5}]})"},
         "c",
         1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PluginItemLists lists;
        for (const QByteArray& message : c.before) {
            lists.apply(messageOf(message), kAll);
        }
        lists.apply(messageOf(QByteArray(R"({"type": "patch", "events": [{"id": ")") + c.patched +
                              R"(", "title": "patched"}]})"),
                    kAll);
        const QString id = QStringLiteral("p:") + QString::fromLatin1(c.patched);
        // In the keep case the patched c has no magnitude, yet 2 events are expected: the rule of
        // the earlier message is not run on this patch. The assertion also guards the indexing by
        // c.at below.
        ASSERT_EQ(lists.events.size(), c.count);
        EXPECT_EQ(idsOf(lists.events).count(id), 1) << "replaced, not appended";
        EXPECT_EQ(lists.events[c.at].id, id);
        EXPECT_EQ(lists.events[c.at].title, QStringLiteral("patched"));
    }
}

}  // namespace
}  // namespace varnek
