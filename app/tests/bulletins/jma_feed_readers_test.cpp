/*
 * Checks how FeedBulletinService turns feed JSON into tsunami alerts and reports, and which
 * failure text results when a member is missing, mistyped or out of range. The builders return
 * valid objects; a test alters one, hands it to a fake feed through readerOf, and compares the
 * records or the failure. Later tests cover switched-off scopes, errors raised by the feed,
 * disposal, and lists long enough to be read asynchronously. The service takes ownership of the
 * fake feed, so a raw pointer to it is good only while that service lives.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "services/bulletins/feed_bulletin_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;

// A valid area whose height is known only in words: maxHeight is null while maxHeightText is
// filled. Members with nothing to say are empty texts and not left out, since a missing one such
// as revised fails the read.
json tsunamiArea() {
    return {{"name", "岩手県"},
            {"code", "210"},
            {"kind", "大津波警報：発表"},
            {"kindCode", "53"},
            {"lastKind", "津波なし"},
            {"section", "Forecast"},
            {"grade", "大津波警報"},
            {"arrivalTime", ""},
            {"arrivalCondition", "津波到達中と推測"},
            {"firstWave", ""},
            {"maxHeight", nullptr},
            {"maxHeightText", "巨大"},
            {"maxHeightCondition", "不明"},
            {"maxHeightTime", ""},
            {"maxHeightUnit", "m"},
            {"revised", ""}};
}

// A valid station with a measured height, the counterpart to the area above. Its maxHeight is a
// number next to a text that adds "or more", so the two members do not carry the same information.
// currentHeight is null, which is allowed, whereas a text there is refused.
json tsunamiStation() {
    return {{"name", "宮古"},
            {"code", "21001"},
            {"areaName", "岩手県"},
            {"areaCode", "210"},
            {"sensor", ""},
            {"arrivalTime", "2011-03-11T15:20:00+09:00"},
            {"arrivalCondition", ""},
            {"firstWave", "引き"},
            {"maxHeight", 8.5},
            {"maxHeightText", "8.5m以上"},
            {"maxHeightCondition", "観測中"},
            {"maxHeightTime", "2011-03-11T15:26:00+09:00"},
            {"maxHeightUnit", "m"},
            {"currentHeight", nullptr},
            {"currentHeightText", ""},
            {"currentCondition", ""},
            {"revised", ""},
            {"offshore", false}};
}

// Builds a valid bulletin with one area and one station. The event id is a parameter so that
// several bulletins in one list can be told apart; tests that need a fault change the returned
// copy.
json tsunamiBulletin(const std::string& eventId) {
    return {{"eventId", eventId},
            {"headline", "東日本大震災"},
            {"regions", {"岩手県"}},
            {"issueTime", "2011-03-11 14:50:00"},
            {"cancelled", false},
            {"source", "JMA XML"},
            {"level", "大津波警報"},
            {"drill", false},
            {"kind", "津波情報"},
            {"infoType", "発表"},
            {"headlineText", "各地の満潮時刻と津波到達予想時刻をお知らせします。"},
            {"serial", 1},
            {"areas", {tsunamiArea()}},
            {"stations", {tsunamiStation()}},
            {"comments", {"津波と満潮が重なると、津波はより高くなります。"}},
            {"magnitude", "8.4"},
            {"hypocenter", "三陸沖"},
            {"editorialOffice", "大阪管区気象台"},
            {"documentUrl", "https://example.invalid/a.xml"},
            {"reportedAt", 1299822600000},
            {"validUntil", nullptr}};
}

// A valid report. latitude is written as the integer 38 on purpose, to show that whole numbers are
// accepted where a double is stored, and depthKm and magnitude are null to cover absent values.
// track and stations use json::array explicitly, because nlohmann turns a brace list made up of
// pairs that start with a text into an object.
json jmaReport() {
    return {{"id", "r1"},
            {"title", "震源・震度情報"},
            {"infoKind", "地震情報"},
            {"infoType", "発表"},
            {"reportTime", "2011-03-11 14:54:00"},
            {"headline", "１１日１４時４６分ころ、地震がありました。"},
            {"category", "earthquake"},
            {"eventId", "20110311144640"},
            {"serial", 1},
            {"facts", {"震源：三陸沖"}},
            {"areas", {"宮城県北部"}},
            {"areaCodes", {"220"}},
            {"comments", json::array()},
            {"documentUrl", ""},
            {"latitude", 38},
            {"longitude", 142.9},
            {"depthKm", nullptr},
            {"magnitude", nullptr},
            {"maxIntensity", "7"},
            {"volcano", ""},
            {"originTime", "2011-03-11 14:46:00"},
            {"track", json::array({{{"lat", 38.0}, {"lon", 142.9}}})},
            {"stations",
             json::array({{{"name", "栗原市築館＊"}, {"code", "0421320"}, {"intensity", "7"}}})}};
}

// Keeps the fake feed reachable after the service has taken it over. feed does not own anything
// and dangles once service is destroyed.
struct Reader {
    FakeCatalogFeed* feed;
    std::unique_ptr<FeedBulletinService> service;
};

// Gives the scope a single resource holding the data; other scopes stay unscripted. The raw
// pointer is taken before the move, after which the local unique_ptr is null.
Reader readerOf(const QString& scope, const json& data) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    FakeCatalogFeed* raw = feed.get();
    raw->script(scope, {FakeCatalogFeed::resource(data)});
    return Reader{raw, std::make_unique<FeedBulletinService>(std::move(feed))};
}

// Returns an empty text when the read succeeds, so callers can compare success and failure in the
// same way. reader is declared before fetch and so outlives it.
QString tsunamiFailure(const json& data) {
    Reader reader = readerOf(QStringLiteral("tsunami.jma"), data);
    auto fetch = reader.service->fetchJmaTsunami();
    return failureOf(fetch);
}

// For lists expected to be valid: resultOf throws when the fetch has failed, so a refused list
// never comes back looking like an empty one.
QList<TsunamiAlert> tsunamiAlerts(const json& data) {
    Reader reader = readerOf(QStringLiteral("tsunami.jma"), data);
    auto fetch = reader.service->fetchJmaTsunami();
    return resultOf(fetch);
}

// The same as tsunamiFailure for the report scope; the two scopes go through different fetch
// methods.
QString reportFailure(const json& data) {
    Reader reader = readerOf(QStringLiteral("bulletins.jma"), data);
    auto fetch = reader.service->fetchJmaReports();
    return failureOf(fetch);
}

TEST(JmaTsunamiReader, ReadsEveryFieldOfTheSample) {
    const QList<TsunamiAlert> alerts = tsunamiAlerts(json::array({tsunamiBulletin("a")}));
    ASSERT_EQ(alerts.size(), 1);
    const TsunamiAlert& alert = alerts.front();
    EXPECT_EQ(alert.eventId, QStringLiteral("a"));
    EXPECT_EQ(alert.regions, QStringList{QStringLiteral("岩手県")});
    EXPECT_EQ(alert.serial, 1);
    EXPECT_EQ(alert.magnitude, QStringLiteral("8.4"));
    // 1299822600000 ms is 05:50 UTC on 2011-03-11, the same moment as the bulletin's issueTime of
    // 14:50 in Japan.
    EXPECT_EQ(alert.reportedAt, QDateTime::fromMSecsSinceEpoch(1299822600000, QTimeZone::utc()));
    ASSERT_EQ(alert.areas.size(), 1);
    EXPECT_EQ(alert.areas.front().grade, QStringLiteral("大津波警報"));
    EXPECT_EQ(alert.areas.front().maxHeight, std::nullopt);
    EXPECT_EQ(alert.areas.front().maxHeightText, QStringLiteral("巨大"));
    ASSERT_EQ(alert.stations.size(), 1);
    EXPECT_EQ(alert.stations.front().maxHeight, 8.5);
    EXPECT_EQ(alert.stations.front().firstWave, QStringLiteral("引き"));
    EXPECT_EQ(alert.stations.front().maxHeightTime, QStringLiteral("2011-03-11T15:26:00+09:00"));
    // An empty list is a valid answer and gives no alerts, not a failure.
    EXPECT_TRUE(tsunamiAlerts(json::array()).isEmpty());
}

// One change to a list of three valid bulletins, and what the read then gives.
struct TsunamiCase {
    const char* what;
    // Edits the list in place before it is read, and may replace it altogether.
    std::function<void(json& list)> change;
    const char* failure;  // "" when the read succeeds
    // Optional look at the first alert. Set it only where failure is "", because it needs a read
    // that succeeds.
    std::function<void(const TsunamiAlert& first)> check = {};
};

TEST(JmaTsunamiReader, OneBrokenRuleFailsTheWholeList) {
    // The faults sit in the first, second or third bulletin, or beyond them, to show that position
    // does not matter. A required text that is null is reported as missing, just like an erased
    // one, while null in reportedAt, maxHeight or grade reads as no value. Times may lie up to
    // 8,640,000,000,000,000 ms, or 100,000,000 days, from 1970; one millisecond more is refused.
    // Numbers widen in one direction only: the integer 3 passes as a height, but 3.0 is refused as
    // a serial.
    const std::vector<TsunamiCase> cases = {
        {"third without headline", [](json& l) { l[2].erase("headline"); }, "headline is missing"},
        {"headline null", [](json& l) { l[0]["headline"] = nullptr; }, "headline is missing"},
        {"reportedAt null", [](json& l) { l[0]["reportedAt"] = nullptr; }, "",
         [](const TsunamiAlert& a) { EXPECT_EQ(a.reportedAt, std::nullopt); }},
        {"reportedAt 0", [](json& l) { l[0]["reportedAt"] = 0; }, "",
         [](const TsunamiAlert& a) {
             // Zero is a real time, the epoch itself, and must not be mistaken for an absent
             // value.
             EXPECT_EQ(a.reportedAt, QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));
         }},
        {"reportedAt at the calendar's end",
         [](json& l) { l[0]["reportedAt"] = 8'640'000'000'000'000; }, ""},
        {"reportedAt past it", [](json& l) { l[0]["reportedAt"] = 8'640'000'000'000'001; },
         "reportedAt is out of range"},
        {"validUntil past it", [](json& l) { l[1]["validUntil"] = -8'640'000'000'000'001; },
         "validUntil is out of range"},
        {"reportedAt a fraction", [](json& l) { l[0]["reportedAt"] = 1.5; },
         "reportedAt is not an integer"},
        {"maxHeight integer", [](json& l) { l[0]["areas"][0]["maxHeight"] = 3; }, "",
         [](const TsunamiAlert& a) { EXPECT_EQ(a.areas.front().maxHeight, 3.0); }},
        {"grade null", [](json& l) { l[0]["areas"][0]["grade"] = nullptr; }, "",
         [](const TsunamiAlert& a) { EXPECT_EQ(a.areas.front().grade, std::nullopt); }},
        {"area without revised", [](json& l) { l[0]["areas"][0].erase("revised"); },
         "revised is missing"},
        {"station without offshore", [](json& l) { l[1]["stations"][0].erase("offshore"); },
         "offshore is missing"},
        {"station height as text", [](json& l) { l[0]["stations"][0]["currentHeight"] = "1"; },
         "currentHeight is not a number"},
        {"serial 3.0", [](json& l) { l[0]["serial"] = 3.0; }, "serial is not an integer"},
        {"documentUrl missing", [](json& l) { l[2].erase("documentUrl"); },
         "documentUrl is missing"},
        {"a region that is no text", [](json& l) { l[0]["regions"].push_back(1); },
         "regions[] is not a text"},
        {"an area that is no object", [](json& l) { l[0]["areas"].push_back("x"); },
         "areas[] is not an object"},
        {"an element that is no object", [](json& l) { l.push_back(1); },
         "element is not an object"},
        {"the data no list",
         [](json& l) {
             // The new object copies the list before the assignment replaces it, so l can appear
             // on both sides.
             l = json::object({{"items", l}});
         },
         "data is not a list"},
    };
    for (const TsunamiCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so one change cannot leak into the next.
        json list = json::array({tsunamiBulletin("a"), tsunamiBulletin("b"), tsunamiBulletin("c")});
        c.change(list);
        EXPECT_EQ(tsunamiFailure(list), QString::fromUtf8(c.failure));
        // Reads the same list a second time through a fresh service, as tsunamiFailure gives back
        // only the failure text.
        if (c.check) {
            c.check(tsunamiAlerts(list).front());
        }
    }
}

// Members the reader does not know, sorting before, between or after its own, are passed over;
// of two broken members the one read first is named, whatever the order of their keys.
TEST(JmaTsunamiReader, PassesOverUnknownMembersAndNamesTheFirstBrokenInReadingOrder) {
    // Takes the object by value, so the caller's stays as it was. nlohmann sorts members by key,
    // and these names are picked to fall around the known ones: "" comes before them all, "nam"
    // and "names" sit on either side of "name", "maxHeightC" is a prefix of "maxHeightCondition",
    // and "zz" comes last.
    const auto withUnknownMembers = [](json object) {
        for (const char* key : {"", "a", "code0", "kinda", "maxHeightC", "nam", "names", "zz"}) {
            object[key] = "unknown";
        }
        return object;
    };
    json extended = tsunamiBulletin("a");
    extended["areas"][0] = withUnknownMembers(extended["areas"][0]);
    extended["stations"][0] = withUnknownMembers(extended["stations"][0]);
    extended = withUnknownMembers(extended);
    EXPECT_EQ(tsunamiAlerts(json::array({extended})),
              tsunamiAlerts(json::array({tsunamiBulletin("a")})));

    // By key, cancelled sorts before headline, yet headline is the one named. A reader that
    // reported faults in key order would fail here.
    json broken = tsunamiBulletin("a");
    broken["headline"] = nullptr;
    broken["cancelled"] = "no";
    EXPECT_EQ(tsunamiFailure(json::array({broken})), QStringLiteral("headline is missing"));
}

TEST(JmaReportReader, ReadsTheReportAndRefusesBrokenOnes) {
    Reader reader = readerOf(QStringLiteral("bulletins.jma"), json::array({jmaReport()}));
    auto fetch = reader.service->fetchJmaReports();
    const QList<JmaXmlReport> reports = resultOf(fetch);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.front().category, JmaXmlReportCategory::earthquake);
    EXPECT_EQ(reports.front().latitude, 38.0) << "an integer number becomes a double";
    EXPECT_EQ(reports.front().depthKm, std::nullopt);
    EXPECT_EQ(reports.front().areaCodes, QStringList{QStringLiteral("220")});
    ASSERT_EQ(reports.front().stations.size(), 1);
    EXPECT_EQ(reports.front().stations.front().code, QStringLiteral("0421320"));

    // Category names must match exactly, including case, so "Earthquake" is refused although
    // "earthquake" is valid. A null track counts as missing and is not read as an empty list.
    const std::vector<std::pair<std::function<void(json&)>, const char*>> broken = {
        {[](json& r) { r["category"] = "tsunami"; }, "category is not a JmaXmlReportCategory name"},
        {[](json& r) { r["category"] = "Earthquake"; },
         "category is not a JmaXmlReportCategory name"},
        {[](json& r) { r["track"][0].erase("lon"); }, "lon is missing"},
        {[](json& r) { r["track"] = nullptr; }, "track is missing"},
        {[](json& r) { r["volcano"] = 1; }, "volcano is not a text"},
        {[](json& r) { r["stations"][0].erase("code"); }, "code is missing"},
        {[](json& r) { r["magnitude"] = "7"; }, "magnitude is not a number"},
    };
    for (const auto& [change, failure] : broken) {
        SCOPED_TRACE(failure);
        json report = jmaReport();
        change(report);
        // The altered report comes second, behind a valid one, so a good start to the list does
        // not save it.
        EXPECT_EQ(reportFailure(json::array({jmaReport(), report})), QString::fromUtf8(failure));
    }
    EXPECT_EQ(reportFailure(json::object()), QStringLiteral("data is not a list"));
}

TEST(BulletinService, SwitchedOffScopesAndTheFeedsOwnFailures) {
    // One scope is switched off per round and the other two have no script. Each fetch must
    // therefore give feed_denied in its own round and "No element" in the others, which proves
    // that it reads its own scope.
    for (const char* scope : {"tsunami.jma", "bulletins.jma", "tsunami.noaa"}) {
        SCOPED_TRACE(scope);
        auto feed = std::make_unique<FakeCatalogFeed>();
        feed->script(QString::fromUtf8(scope), {FakeCatalogFeed::switchedOff()});
        FeedBulletinService service(std::move(feed));
        auto tsunami = service.fetchJmaTsunami();
        auto reports = service.fetchJmaReports();
        auto noaa = service.fetchNoaa(true);
        const QString denied = QStringLiteral("feed_denied");
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        EXPECT_EQ(failureOf(tsunami), scope == std::string("tsunami.jma") ? denied : "No element");
        EXPECT_EQ(failureOf(reports),
                  scope == std::string("bulletins.jma") ? denied : "No element");
        EXPECT_EQ(failureOf(noaa), scope == std::string("tsunami.noaa") ? denied : "No element");
    }

    auto feed = std::make_unique<FakeCatalogFeed>();
    FakeCatalogFeed* raw = feed.get();
    // Past its expiry: the feed let it through, so it is read.
    raw->script(QStringLiteral("tsunami.jma"), {FeedResource{json::array(), 1}});
    raw->script(QStringLiteral("bulletins.jma"), {CloudError(QStringLiteral("network"))});
    // A resource that carries no data reaches the reader and is refused there. The NOAA product
    // has to be an object, hence a different message from the JMA lists.
    raw->script(QStringLiteral("tsunami.noaa"), {FeedResource{std::nullopt, 5}});
    {
        FeedBulletinService service(std::move(feed));
        auto expired = service.fetchJmaTsunami();
        // An empty failure text means the fetch succeeded.
        EXPECT_EQ(failureOf(expired), QString());
        auto network = service.fetchJmaReports();
        EXPECT_EQ(failureOf(network), QStringLiteral("network"));
        auto noData = service.fetchNoaa(false);
        EXPECT_EQ(failureOf(noData), QStringLiteral("data is not an object"));
        // Three fetches but two cancellations: tsunami.jma and tsunami.noaa each delivered a
        // resource and were cut, while bulletins.jma ended with its own error and left nothing to
        // cancel.
        EXPECT_EQ(raw->cancellations(), 2) << "each stream is dropped after its first resource";

        // Disposing is passed on to the feed but does not destroy it, so raw can still be queried
        // until the block ends.
        service.dispose();
        EXPECT_EQ(raw->disposals(), 1);
        auto afterDispose = service.fetchJmaTsunami();
        EXPECT_EQ(failureOf(afterDispose), QStringLiteral("session_expired"));
    }
}

// A busy day's list leaves the UI loop: the fetch completes later, with the same records or
// the same failure.
TEST(BulletinService, LargeListsAreReadOnAWorker) {
    // Each bulletin gets 1001 stations, so the lists below hold 2002 between them.
    json bulletin = tsunamiBulletin("large");
    bulletin["stations"] = json::array();
    for (int i = 0; i < 1001; ++i) {
        bulletin["stations"].push_back(tsunamiStation());
    }
    json broken = bulletin;
    // Index 1000 is the last station of the second bulletin, so the fault lies at the very end and
    // the whole list has to be read to find it.
    broken["stations"][1000].erase("revised");
    for (const auto& [list, failure] : std::vector<std::pair<json, QString>>{
             {json::array({bulletin, bulletin}), QString()},
             {json::array({bulletin, broken}), QStringLiteral("revised is missing")}}) {
        SCOPED_TRACE(failure.toStdString());
        Reader reader = readerOf(QStringLiteral("tsunami.jma"), list);
        auto fetch = reader.service->fetchJmaTsunami();
        // Must come before the wait. The fake feed's script has no pause, and short lists
        // elsewhere are read without waiting, so it is the reading that makes this fetch late.
        EXPECT_FALSE(fetch.isReady()) << "the read is not done on the caller's loop";
        ASSERT_TRUE(testing::waitUntilReady(fetch));
        if (failure.isEmpty()) {
            const QList<TsunamiAlert> alerts = resultOf(fetch);
            ASSERT_EQ(alerts.size(), 2);
            EXPECT_EQ(alerts[1].stations.size(), 1001);
        } else {
            EXPECT_EQ(failureOf(fetch), failure);
        }
    }
}

TEST(BulletinService, DisposesItsFeedWhenDestroyed) {
    // Counted in a variable outside the block, because the feed is gone together with the service
    // by the time the count is checked. No dispose() is called, so the one disposal comes from the
    // service's destruction.
    int disposals = 0;
    {
        auto feed = std::make_unique<FakeCatalogFeed>();
        feed->countDisposalsIn(disposals);
        FeedBulletinService service(std::move(feed));
    }
    EXPECT_EQ(disposals, 1);
}

}  // namespace
}  // namespace varnek
