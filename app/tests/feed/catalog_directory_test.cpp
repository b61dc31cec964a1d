/*
 * Sends source directories and lists made by a CatalogServer through the decoder, and compares a
 * one-line description of the resulting updates, or of the error, with the expected text. The
 * checks cover the directory's own claims, its entries, what happens when a later directory drops
 * a source, and the status reported for a lost connection. The FeedWorld's wire remembers the
 * directory in force and the lists already seen from one decode to the next, so the order of
 * decode calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_lists.h"
#include "services/feed/catalog_sources.h"

namespace varnek {
namespace {

using testing::CatalogServer;
using testing::Claims;
using testing::describe;
using testing::FeedWorld;

// Each case lays its changes over a valid directory, so a single thing is wrong at a time. Faults
// in the directory as a whole and faults in one entry fail with different messages, hence the two
// tables.
TEST(SourceDirectory, ClaimsAndEntriesAreChecked) {
    FeedWorld world;
    const CatalogServer server{world};
    const qint64 now = server.now();
    const Claims good = CatalogServer::entry("myQuakes", "Mine", "catalog");
    // The ids s0 to s128 all differ, so it is the count that is refused and not a repeated id.
    Claims many = Claims::array();
    for (int i = 0; i < 129; ++i) {
        many.push_back(CatalogServer::entry(("s" + std::to_string(i)).c_str(), "S", "catalog"));
    }
    struct Case {
        const char* name;
        Claims changes;
        std::string failure;
    };
    // The time cases isolate one rule each. A lifetime of 119'999 ms is too short, while the
    // expired and the 61 s ahead cases both keep a lifetime of 120'000 ms, leaving only their
    // position relative to now at fault. An expiry equal to now already counts as expired.
    const std::vector<Case> claimCases = {
        {"129 entries", {{"sources", many}}, "FormatError: Feed source directory"},
        {"expiresAt issuedAt + 119,999",
         {{"expiresAt", now - 1'000 + 119'999}},
         "FormatError: Feed source directory"},
        {"expired",
         {{"issuedAt", now - 120'000}, {"expiresAt", now}},
         "FormatError: Feed source directory"},
        {"issued 61 s ahead",
         {{"issuedAt", now + 61'000}, {"expiresAt", now + 181'000}},
         "FormatError: Feed source directory"},
        {"another schema", {{"schema", "varnek.sources.v2"}}, "FormatError: Feed source directory"},
        {"sources not a list", {{"sources", good}}, "FormatError: Feed source directory"},
        {"fractional issuedAt",
         {{"issuedAt", double(now) - 0.5}},
         "FormatError: Feed source directory"},
    };
    // Puts the entry under test behind a valid one, which is also what makes bad(good) a repeated
    // id.
    const auto bad = [&](Claims entry) {
        return Claims{{"sources", Claims::array({good, entry})}};
    };
    // A known source must keep its own kind: catalog is refused for kmaEew and alert for usgs,
    // though each is valid elsewhere.
    const std::vector<Case> entryCases = {
        {"id starting with a digit", bad(CatalogServer::entry("9abc", "L", "catalog")),
         "FormatError: Feed source"},
        {"65-character id",
         bad(CatalogServer::entry(("a" + std::string(64, 'b')).c_str(), "L", "catalog")),
         "FormatError: Feed source"},
        {"repeated id", bad(good), "FormatError: Feed source"},
        {"label of spaces", bad(CatalogServer::entry("other", "   ", "catalog")),
         "FormatError: Feed source"},
        {"label with U+202E", bad(CatalogServer::entry("other", "ab\u202Ecd", "catalog")),
         "FormatError: Feed source"},
        {"label with a tab", bad(CatalogServer::entry("other", "a\tb", "catalog")),
         "FormatError: Feed source"},
        {"label of 241 units",
         bad(CatalogServer::entry("other", std::string(241, 'x').c_str(), "catalog")),
         "FormatError: Feed source"},
        {"kind alerts", bad(CatalogServer::entry("other", "L", "alerts")),
         "FormatError: Feed source"},
        {"kind catalog for kmaEew", bad(CatalogServer::entry("kmaEew", "KMA", "catalog")),
         "FormatError: Feed source"},
        {"kind alert for usgs", bad(CatalogServer::entry("usgs", "USGS", "alert")),
         "FormatError: Feed source"},
        {"not an object", bad(Claims::array()), "FormatError: Feed source"},
        {"label a number", bad(Claims{{"id", "other"}, {"label", 5}, {"kind", "alert"}}),
         "FormatError: Feed source"},
    };
    for (const auto* table : {&claimCases, &entryCases}) {
        for (const Case& c : *table) {
            SCOPED_TRACE(c.name);
            Claims claims = server.directory(Claims::array({good}));
            claims.update(c.changes);
            EXPECT_EQ(describe(server.decode({server.directoryRecord(claims)})), c.failure);
        }
    }
    // The longest label and id that pass, in UTF-16 units.
    const std::string longest = "a" + std::string(63, 'b');
    std::string label;
    // Each character is one UTF-16 unit but three bytes in UTF-8, so 240 of them pass as 240 units
    // although they take 720 bytes.
    for (int i = 0; i < 240; ++i) {
        label += "震";
    }
    EXPECT_EQ(describe(server.decode(
                  {server.directoryRecord(server.directory(Claims::array(
                       {CatalogServer::entry(longest.c_str(), label.c_str(), "alert")}))),
                   server.listRecord(server.list(longest.c_str(), true), true)})),
              longest + " list " + label + " alert events=1 | none");
}

TEST(SourceDirectory, ASourceThatLeavesIsDisabledAndForgotten) {
    FeedWorld world;
    const CatalogServer server{world};
    // The spaces around the labels are there to be trimmed: later updates carry "FSSN net" and
    // "KMA".
    const QByteArray both = server.directoryRecord(
        server.directory(Claims::array({CatalogServer::entry("fssn", " FSSN net ", "catalog"),
                                        CatalogServer::entry("myQuakes", " KMA ", "catalog")})));
    // The same record is sent twice below, and the second copy yields no update because its
    // content has been seen.
    const QByteArray fssnList = server.listRecord(server.list("fssn", false, 3), false);
    EXPECT_EQ(describe(server.decode({both, fssnList, fssnList})),
              "fssn list FSSN catalog events=1 | none");

    // A directory that fails keeps the old one in force.
    Claims broken = server.directory(Claims::array({CatalogServer::entry("9x", "x", "catalog")}));
    EXPECT_EQ(describe(server.decode({server.directoryRecord(broken)})),
              "FormatError: Feed source");
    // The 18 built-in sources come first and the directory's own addition last, which makes 19.
    // fssn is built in, so it keeps its place at index 10 but takes the label from the directory.
    const QList<CatalogUpdate> kept = world.wire.connectionStatus(QStringLiteral("network"));
    ASSERT_EQ(kept.size(), 19);
    EXPECT_EQ(describe(kept[10]), "fssn network FSSN net catalog");
    EXPECT_EQ(describe(kept[18]), "myQuakes network KMA catalog");

    // Sent twice as well: the source is reported as disabled once, when it leaves, and the repeat
    // brings nothing. myQuakes stays listed and gives no update.
    const QByteArray withoutFssn = server.directoryRecord(
        server.directory(Claims::array({CatalogServer::entry("myQuakes", "KMA", "catalog")})));
    EXPECT_EQ(describe(server.decode({withoutFssn, withoutFssn})),
              "fssn disabled FSSN net catalog | none");
    // Its last-seen values went with it: the same list is news again.
    EXPECT_EQ(describe(server.decode({fssnList})), "fssn list FSSN catalog events=1 | none");
}

// Before any directory has arrived, the status goes to the built-in sources alone, in the order of
// builtInSourceLabels(), and carries no label, kind or events.
TEST(SourceDirectory, ConnectionStatusCoversEveryKnownSourceInOrder) {
    FeedWorld world;
    const QList<CatalogUpdate> empty =
        world.wire.connectionStatus(QStringLiteral("feed_connection_failed"));
    ASSERT_EQ(empty.size(), 18);
    for (qsizetype i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i].source, builtInSourceLabels()[i].id);
        EXPECT_EQ(empty[i].status, QStringLiteral("feed_connection_failed"));
        EXPECT_FALSE(empty[i].label.has_value());
        EXPECT_FALSE(empty[i].isAlert.has_value());
        EXPECT_FALSE(empty[i].events.has_value());
    }
    // Pins three places in the table, so that reordering it is noticed even though the loop above
    // would still pass.
    EXPECT_EQ(builtInSourceLabels().first().id, QStringLiteral("usgs"));
    EXPECT_EQ(builtInSourceLabels()[11].id, QStringLiteral("cwaEew"));
    EXPECT_EQ(builtInSourceLabels().last().id, QStringLiteral("cencWechat"));
}

}  // namespace
}  // namespace varnek
