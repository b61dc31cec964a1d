/*
 * Checks how catalogue records become updates: which lists are accepted, dropped or refused, where
 * labels come from, and how event claims turn into earthquake events. The tests separate two kinds
 * of refusal: a malformed or disallowed record ends the stream with an error, while an expired,
 * repeated or older list vanishes and the stream goes on. Because the wire remembers the lists it
 * has seen, a test either uses a fresh world for each case or relies on that memory on purpose.
 * Most outcomes are compared as one line of text from describe.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalog_lists.h"
#include "services/feed/catalog_sources.h"

namespace varnek {
namespace {

using testing::CatalogServer;
using testing::Claims;
using testing::describe;
using testing::FeedWorld;

constexpr char kHeartbeat[] = R"({"type":"heartbeat"})";

TEST(CatalogRecords, ListsTakeTheirLabelFromTheTablesOrTheDirectory) {
    FeedWorld world;
    const CatalogServer server{world};
    EXPECT_EQ(describe(server.decode({server.listRecord(server.list("usgs", false), false)})),
              "usgs list USGS catalog events=1 | none");
    EXPECT_EQ(describe(server.decode({
                  server.listRecord(server.list("wolfxEew", true), true),
                  server.listRecord(server.list("kmoniEew", true), true),
              })),
              "wolfxEew list JMA alert events=1 | kmoniEew list JMA alert events=1 | none");

    // The directory travels in the same session, ahead of the list that needs it. It yields no
    // update of its own, and the spaces around the label are gone when the list shows it.
    const QByteArray directory = server.directoryRecord(
        server.directory({CatalogServer::entry("myQuakes", " My quakes ", "catalog"),
                          CatalogServer::entry("myAlerts", "Alerts", "alert")}));
    EXPECT_EQ(describe(server.decode(
                  {directory, server.listRecord(server.list("myQuakes", false), false)})),
              "myQuakes list My quakes catalog events=1 | none");
    // An alert source offered as a catalogue list has no label to show.
    EXPECT_EQ(describe(server.decode({server.listRecord(server.list("myAlerts", false), false)})),
              "FormatError: Catalog snapshot");
    EXPECT_EQ(describe(server.decode({server.listRecord(server.list("unknown", true), true)})),
              "FormatError: Catalog snapshot");
}

// Each case sends an altered list and then a valid one. An error hides the second list, because
// the stream has ended; a silent drop lets it through.
TEST(CatalogRecords, ListClaimsAreChecked) {
    FeedWorld world;
    const CatalogServer server{world};
    const qint64 now = server.now();
    struct Case {
        const char* name;
        bool alerts;
        Claims changes;
        std::string outcome;
    };
    // Where times change, sourceAt and expiresAt move together so that only one rule is broken.
    // For the list 61 s ahead, 241,000 - 61,000 is still the 180,000 ms of a snapshot, so only its
    // distance into the future can refuse it. The negative sourceAt keeps that lifetime too, and
    // it fails with an error, whereas the merely expired list is dropped in silence.
    const Case cases[] = {
        {"alerts living as long as a snapshot",
         true,
         {{"sourceAt", now}, {"expiresAt", now + 180'000}},
         "FormatError: Catalog snapshot"},
        {"snapshot living as long as alerts",
         false,
         {{"sourceAt", now}, {"expiresAt", now + 120'000}},
         "FormatError: Catalog snapshot"},
        {"sourceAt 61 s ahead",
         false,
         {{"sourceAt", now + 61'000}, {"expiresAt", now + 241'000}},
         "FormatError: Catalog snapshot"},
        {"sourceAt exactly 60 s ahead",
         false,
         {{"sourceAt", now + 60'000}, {"expiresAt", now + 240'000}},
         "usgs list USGS catalog events=1 | none"},
        {"alerts as they should be", true, Claims::object(),
         "wolfxEew list JMA alert events=1 | wolfxEew list JMA alert events=1 | none"},
        {"negative sourceAt",
         false,
         {{"sourceAt", -1}, {"expiresAt", 179'999}},
         "FormatError: Catalog snapshot"},
        {"sequence 0", false, {{"sequence", 0}}, "FormatError: Catalog snapshot"},
        {"empty epoch", false, {{"epoch", ""}}, "FormatError: Catalog snapshot"},
        {"schema of the other list",
         false,
         {{"schema", "varnek.alerts.v1"}},
         "FormatError: Catalog snapshot"},
        {"fractional sourceAt",
         false,
         {{"sourceAt", double(now) - 0.5}},
         "TypeError: sourceAt is not an integer"},
        {"epoch a number", false, {{"epoch", 3}}, "TypeError: epoch is not a text"},
        {"source a number", false, {{"source", 3}}, "TypeError: source is not a text"},
        {"events not a list",
         false,
         {{"events", Claims::object()}},
         "TypeError: events is not a list"},
        {"expired on arrival",
         false,
         {{"sourceAt", now - 180'000}, {"expiresAt", now}},
         "usgs list USGS catalog events=1 | none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share sources, epochs and sequence numbers, so a common wire would take later
        // ones for replays. The times in the table come from the outer world, which means a fresh
        // world has to start at the same clock time for the exact limits to hold.
        FeedWorld fresh;
        const CatalogServer local{fresh};
        Claims claims = local.list(c.alerts ? "wolfxEew" : "usgs", c.alerts);
        // Replaces only the members named in the case and leaves the rest valid; the empty object
        // changes nothing. Signing comes afterwards, so the signature always fits the altered
        // claims.
        claims.update(c.changes);
        // A later list shows whether the stream went on after a dropped one; it is
        // older than a list from the future, so that one hides it.
        Claims later = local.list(c.alerts ? "wolfxEew" : "usgs", c.alerts, 9, "e9");
        EXPECT_EQ(describe(local.decode(
                      {local.listRecord(claims, c.alerts), local.listRecord(later, c.alerts)})),
                  c.outcome);
    }
}

// The steps build on each other: each call is a new connection on the same wire, so their order
// matters. The clock must also stand still between calls, since the lists are compared down to one
// millisecond of sourceAt.
TEST(CatalogRecords, ReplaysAndOlderListsAreDroppedAcrossReconnections) {
    FeedWorld world;
    const CatalogServer server{world};
    // Sequence 5 of epoch e1 becomes the mark that the following lists are measured against.
    const QByteArray first = server.listRecord(server.list("usgs", false, 5, "e1"), false);
    EXPECT_EQ(describe(server.decode({first, first, kHeartbeat})),
              "usgs list USGS catalog events=1 | none");
    // The next connection of the same stream.
    EXPECT_EQ(describe(server.decode({first})), "none");
    // Sequence 4 is below the 5 already seen in epoch e1, the default epoch of list, so it is
    // dropped although its claims are valid.
    EXPECT_EQ(describe(server.decode({server.listRecord(server.list("usgs", false, 4), false)})),
              "none");
    // A new epoch alone is not enough: this list is one millisecond older than the last accepted
    // one and is dropped.
    Claims older = server.list("usgs", false, 1, "e2");
    older["sourceAt"] = older["sourceAt"].get<qint64>() - 1;
    // Moves along with sourceAt to keep the lifetime at 180,000 ms; otherwise the list would fail
    // with an error and never show the drop.
    older["expiresAt"] = older["expiresAt"].get<qint64>() - 1;
    EXPECT_EQ(describe(server.decode({server.listRecord(older, false)})), "none");
    // With an equal sourceAt the new epoch is accepted and its sequence may start again at 1,
    // below the 5 of e1. Within e2 it then has to grow, as 6 does.
    EXPECT_EQ(
        describe(server.decode({server.listRecord(server.list("usgs", false, 1, "e2"), false),
                                server.listRecord(server.list("usgs", false, 6, "e2"), false)})),
        "usgs list USGS catalog events=1 | usgs list USGS catalog events=1 | none");
    // A new wire (a new catalogue stream) starts with nothing seen.
    FeedWorld other;
    // Gives both worlds the same time, so the list accepted here matches the first one in source,
    // epoch, sequence and sourceAt, and only the wire's memory differs.
    other.clock.setWallMs(world.clock.nowMs());
    const CatalogServer otherServer{other};
    EXPECT_EQ(describe(otherServer.decode(
                  {otherServer.listRecord(otherServer.list("usgs", false, 5, "e1"), false)})),
              "usgs list USGS catalog events=1 | none");
}

TEST(CatalogRecords, StatusRecordsAndRecordTypes) {
    FeedWorld world;
    const CatalogServer server{world};
    // Status records are plain JSON without a token, unlike lists and directories, which carry a
    // signed one in data.
    const auto status = [](const char* source, const char* state) {
        return QByteArray::fromStdString(
            Claims{{"type", "status"}, {"source", source}, {"status", state}}.dump());
    };
    struct Case {
        QByteArray record;
        std::string outcome;
    };
    // Both the state and the source have to be known: "paused" fails for a known source, and
    // "nowhere" fails with a known state. Without a directory an accepted status carries neither
    // label nor kind, hence "- ?". A heartbeat is accepted and gives no update.
    const Case cases[] = {
        {status("emsc", "unavailable"), "emsc unavailable - ? | none"},
        {status("kmaEew", "disabled"), "kmaEew disabled - ? | none"},
        {status("emsc", "paused"), "FormatError: Catalog status"},
        {status("nowhere", "disabled"), "FormatError: Catalog status"},
        {R"({"type":"status","source":1,"status":"disabled"})", "TypeError: source is not a text"},
        {kHeartbeat, "none"},
        {R"({"type":"news"})", "FormatError: Catalog record"},
        {R"({"data":"x"})", "FormatError: Catalog record"},
        {R"({"type":"snapshot","data":7})", "TypeError: data is not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        EXPECT_EQ(describe(server.decode({c.record})), c.outcome);
    }
    // Once a directory has named the sources, their statuses carry its label and kind. That holds
    // for emsc too, which the decoder knew without a directory.
    EXPECT_EQ(
        describe(server.decode({server.directoryRecord(server.directory(
                                    {CatalogServer::entry("myQuakes", "Mine", "catalog"),
                                     CatalogServer::entry("emsc", "EMSC Europe", "catalog")})),
                                status("myQuakes", "disabled"), status("emsc", "unavailable")})),
        "myQuakes disabled Mine catalog | emsc unavailable EMSC Europe catalog | none");
}

TEST(CatalogRecords, EventsBecomeEarthquakeEvents) {
    FeedWorld world;
    const CatalogServer server{world};
    // This event gathers the odd but permitted values: a null intensity, a text where cancel
    // expects a boolean, and no kind. The second event keeps the defaults apart from a real
    // cancellation.
    Claims alert = CatalogServer::event("a1");
    alert["maxIntensity"] = nullptr;
    alert["cancel"] = "true";
    alert["finalMessage"] = "最終報";
    alert.erase("kind");
    alert["condition"] = "仮定震源要素";
    Claims cancelled = CatalogServer::event("a2");
    cancelled["cancel"] = true;
    Claims alerts = server.list("chinaEew", true);
    alerts["events"] = Claims::array({alert, cancelled});
    Claims snapshot = server.list("jmaList", false);
    snapshot["events"] = Claims::array({CatalogServer::event("s1")});
    // Sets members that count for alerts, to show below that a snapshot ignores them.
    snapshot["events"][0]["reportNum"] = 9;
    snapshot["events"][0]["cancel"] = true;
    snapshot["events"][0].erase("maxIntensity");
    const auto drained =
        server.decode({server.listRecord(alerts, true), server.listRecord(snapshot, false)});
    // These two checks stop the test early, because the lines below index the items and
    // dereference their events without looking again.
    ASSERT_EQ(testing::failureOf(drained.error), "none");
    ASSERT_EQ(drained.items.size(), 2u);
    const QList<EarthquakeEvent>& alertEvents = *drained.items[0].events;
    ASSERT_EQ(alertEvents.size(), 2);
    EXPECT_EQ(drained.items[0].expiresAt, alerts["expiresAt"].get<qint64>());

    // The whole event is compared, so a field added to EarthquakeEvent has to be set here if its
    // decoded value differs from the default. The times are originAt and reportedAt as UTC text:
    // 1,700,000,005,678 ms ends in 25.678 s.
    EarthquakeEvent expected;
    expected.id = QStringLiteral("a1");
    expected.originTime = QStringLiteral("2023-11-14T22:13:20.000Z");
    expected.reportTime = QStringLiteral("2023-11-14T22:13:25.678Z");
    expected.hypoCenter = QStringLiteral("東京湾");
    expected.latitude = 35.5;
    expected.longitude = 139.8;
    expected.depthKm = 40;
    expected.magnitude = 5.1;
    expected.maxShindo = QStringLiteral("-");
    expected.source = QStringLiteral("成都高新减灾研究所");
    expected.reportNum = 3;
    expected.cancelled = false;  // the text "true" is no cancellation
    expected.finalMessage = QStringLiteral("最終報");
    expected.condition = QStringLiteral("仮定震源要素");
    expected.kind = QString();
    expected.isEew = true;
    EXPECT_EQ(alertEvents[0], expected);
    EXPECT_TRUE(alertEvents[1].cancelled);
    EXPECT_EQ(alertEvents[1].kind, QStringLiteral("予報"));
    EXPECT_EQ(alertEvents[1].maxShindo, QStringLiteral("4"));

    // A listed event takes report number 1 and no cancellation although the claims say 9 and true,
    // and its kind stays empty although the claims give one. The missing intensity reads "-", just
    // as the null one did in the alert.
    const EarthquakeEvent& listed = drained.items[1].events->at(0);
    EXPECT_EQ(listed.reportNum, 1);
    EXPECT_FALSE(listed.cancelled);
    EXPECT_FALSE(listed.isEew);
    EXPECT_FALSE(listed.finalMessage.has_value());
    EXPECT_EQ(listed.kind, QString());
    EXPECT_EQ(listed.maxShindo, QStringLiteral("-"));
    EXPECT_EQ(listed.source, QStringLiteral("JMA"));
}

TEST(CatalogRecords, AnEventOfTheWrongShapeFailsItsList) {
    FeedWorld world;
    const CatalogServer server{world};
    struct Case {
        const char* pointer;
        Claims value;  // null removes the member
        std::string outcome;
    };
    // The out-of-range times are whole numbers, so they get past the integer check and fail on the
    // range, one on each side of zero. A removed epicenter is reported as not an object, while a
    // removed id or depthKm is reported as missing.
    const Case cases[] = {
        {"/originAt", 8'640'000'000'000'001, "RangeError: originAt is out of range"},
        {"/reportedAt", -8'640'000'000'000'001, "RangeError: reportedAt is out of range"},
        {"/originAt", 1.5, "TypeError: originAt is not an integer"},
        {"/magnitude", "5.1", "TypeError: magnitude is not a number"},
        {"/epicenter", nullptr, "TypeError: epicenter is not an object"},
        {"/epicenter/depthKm", nullptr, "TypeError: depthKm is missing"},
        {"/id", nullptr, "TypeError: id is missing"},
        {"/maxIntensity", 4, "TypeError: maxIntensity is not a text"},
        {"/reportNum", 2.5, "TypeError: reportNum is not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        Claims event = CatalogServer::event("bad");
        const Claims::json_pointer pointer(c.pointer);
        if (c.value.is_null()) {
            // A member is erased through its parent: for /epicenter/depthKm that is the epicenter
            // object, for /id the event itself.
            event[pointer.parent_pointer()].erase(pointer.back());
        } else {
            event[pointer] = c.value;
        }
        Claims list = server.list("cwaEew", true);
        // The sound event comes first, yet no update precedes the error, so a list is delivered
        // whole or not at all. Every case repeats sequence 1 of one epoch on the same wire and
        // still reports its own error instead of being dropped as a repeat.
        list["events"] = Claims::array({CatalogServer::event("good"), event});
        EXPECT_EQ(describe(server.decode({server.listRecord(list, true)})), c.outcome);
    }
    // Sequence 2 keeps this list apart from those of the cases above.
    Claims notAnObject = server.list("cwaEew", true, 2);
    notAnObject["events"] = Claims::array({1});
    EXPECT_EQ(describe(server.decode({server.listRecord(notAnObject, true)})),
              "TypeError: event is not an object");
}

}  // namespace
}  // namespace varnek
