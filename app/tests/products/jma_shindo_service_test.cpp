/*
 * Runs JmaShindoService over a scripted feed and checks both directions: the query text that goes
 * out, and the search, event and master data that come back. A test scripts one scope through
 * databaseWith, calls the service and takes the answer from the returned task with resultOf. A
 * forced read uses the same scope with ".refresh" at its end. The failures tried here, whether in
 * the feed or in the data, come out as an empty optional. Since Qt reads zoneless times in the
 * local zone, tests that depend on it install a zone first.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <memory>

#include <nlohmann/json.hpp>

#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/local_time_zone.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;
using testing::resultOf;

// A fixed offset of 32,400 seconds, nine hours, so no zone database is consulted.
const QTimeZone kJst(9 * 3600);

// Only the id varies between records. areaMaxChar is null to cover an optional text without a
// value.
json shindoHypocenter(const std::string& id) {
    return {{"id", id},
            {"timeJst", "1995-01-17T05:46:52"},
            {"name", "大阪湾"},
            {"latitude", 34.6},
            {"longitude", 135.0},
            {"magnitude", 7.3},
            {"depthKm", 16},
            {"depthRaw", "16 km"},
            {"magRaw", "7.3"},
            {"maxChar", "7"},
            {"areaMaxChar", nullptr},
            {"maxLabel", "7"},
            {"latText", "34°35.9′N"},
            {"lonText", "135°02.1′E"}};
}

json shindoStation() {
    return {{"code", "5310000"}, {"name", "神戸中央"}, {"latitude", 34.69}, {"longitude", 135.18},
            {"char", "D"},       {"label", "6強"},     {"mark", ""},        {"zIndex", 12}};
}

// The doubled braces around the counts entry make a list holding one object. The class codes are
// deliberately out of scale order, and 2 + 1 + 40 gives the total of 43.
json searchData() {
    return {{"events", {shindoHypocenter("e1"), shindoHypocenter("e2")}},
            {"counts",
             {{{"label", "1995"}, {"counts", {{"A", 2}, {"7", 1}, {"1", 40}}}, {"total", 43}}}},
            {"summary", {"2 events"}},
            {"error", nullptr},
            {"truncated", true}};
}

// A service over a fake feed that plays one scope's script.
struct Database {
    // Borrowed: the feed belongs to the service, and a running read may keep it longer. Do not use
    // this pointer once the service is reset.
    FakeCatalogFeed* feed;
    std::unique_ptr<JmaShindoService> service;
};

// The clock is needed only by a script with a Pause step; other callers leave it null.
Database databaseWith(const QString& scope, std::vector<FakeCatalogFeed::Step> steps,
                      Clock* clock = nullptr) {
    auto feed = std::make_unique<FakeCatalogFeed>(clock);
    // Taken before the move below, which leaves the unique_ptr empty.
    FakeCatalogFeed* raw = feed.get();
    raw->script(scope, std::move(steps));
    return Database{raw, std::make_unique<JmaShindoService>(std::move(feed))};
}

// Runs an unforced search whose answer is the given data. The query is an arbitrary week, since
// the result comes from the script. The task is read before db goes out of scope.
std::optional<JmaShindoSearchResult> searchOf(const json& data) {
    Database db = databaseWith(QStringLiteral("shindo.search"), {FakeCatalogFeed::resource(data)});
    auto task = db.service->search(
        jmaShindoPresetQuery(JmaShindoPreset::week, QDateTime(QDate(2024, 3, 10), QTime(12, 0))),
        false);
    return resultOf(task);
}

TEST(JmaShindoService, SearchInputIsTheQuerysOwnWallClockInKeyOrder) {
    // Both zones must give the same text. Converting the times to Japan's clock on the way would
    // shift them under New York and leave them alone under Tokyo.
    for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        testing::LocalTimeZone local(zone);
        Database db = databaseWith(QStringLiteral("shindo.count.refresh"),
                                   {FakeCatalogFeed::resource(searchData())});
        // The week ending on 8 January already starts on the 2nd, so the replaced start repeats
        // the preset's own value. The noon end is widened to 23:59.
        const JmaShindoQuery query =
            jmaShindoPresetQuery(JmaShindoPreset::week, QDateTime(QDate(2024, 1, 8), QTime(12, 0)))
                .copyWith({.cities = QStringList{QStringLiteral("2820100")},
                           .from = QDateTime(QDate(2024, 1, 2), QTime(0, 0))});
        auto counted = db.service->count(query, true);
        ASSERT_TRUE(resultOf(counted));
        EXPECT_EQ(db.feed->scopes(), QStringList{QStringLiteral("shindo.count.refresh")});
        // Compared as text and not as parsed JSON, because key order and number forms such as 0.0
        // count: the real feed client keys a search by the digest of this very text. value(0)
        // gives an empty string if nothing was sent, so the check fails instead of reading past
        // the end.
        EXPECT_EQ(db.feed->inputs().value(0),
                  QStringLiteral(
                      R"({"from":"2024-01-02T00:00","to":"2024-01-08T23:59","magnitude":[0.0,9.9],)"
                      R"("depth":[0,999],"epicenters":[],"prefectures":[],"cities":["2820100"],)"
                      R"("stations":[],"polygon":[],"sort":"newest","comp":"auto","obsInt":"1",)"
                      R"("maxInt":"1"})"));
    }
}

TEST(JmaShindoService, PresetsSpanTheirPeriods) {
    testing::LocalTimeZone local("Asia/Tokyo");
    const QDateTime end(QDate(2024, 3, 10), QTime(12, 0));
    const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    const QDateTime epoch = at(1919, 1, 1);
    EXPECT_EQ(JmaShindoService::epoch(), epoch);

    struct Case {
        JmaShindoPreset preset;
        QDateTime from;
        double minMag;
        const char* maxInt;
        JmaShindoSort sort;
        JmaShindoComp comp;
    };
    using S = JmaShindoSort;
    using C = JmaShindoComp;
    // With the end on 10 March 2024, the week starts six days back, on the 4th, so both end days
    // are included. The month starts on the same day of February, and the year one day after the
    // same date a year before, on 11 March 2023. The remaining presets reach back to the epoch.
    const Case cases[] = {
        {JmaShindoPreset::week, at(2024, 3, 4), 0, "1", S::newest, C::automatic},
        {JmaShindoPreset::monthShindo3, at(2024, 2, 10), 0, "3", S::newest, C::automatic},
        {JmaShindoPreset::yearShindo5, at(2023, 3, 11), 0, "A", S::newest, C::automatic},
        {JmaShindoPreset::rankByIntensity, epoch, 0, "1", S::maxIntensity, C::automatic},
        {JmaShindoPreset::rankByMagnitude, epoch, 0, "1", S::magnitude, C::automatic},
        {JmaShindoPreset::shindo7, epoch, 0, "7", S::newest, C::automatic},
        {JmaShindoPreset::shindo6weak, epoch, 0, "C", S::newest, C::automatic},
        {JmaShindoPreset::m7, epoch, 7, "1", S::magnitude, C::automatic},
        {JmaShindoPreset::yearlyCount, epoch, 0, "1", S::newest, C::yearly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.preset));
        const JmaShindoQuery q = jmaShindoPresetQuery(c.preset, end);
        EXPECT_EQ(q.from, c.from);
        EXPECT_EQ(q.to, QDateTime(QDate(2024, 3, 10), QTime(23, 59)));
        EXPECT_EQ(q.minMag, c.minMag);
        EXPECT_EQ(q.maxMag, 9.9);
        EXPECT_EQ(q.minDepth, 0);
        EXPECT_EQ(q.maxDepth, 999);
        EXPECT_EQ(q.obsInt, QStringLiteral("1"));
        EXPECT_EQ(q.maxInt, QString::fromLatin1(c.maxInt));
        EXPECT_EQ(q.sort, c.sort);
        EXPECT_EQ(q.comp, c.comp);
        EXPECT_TRUE(q.epicenters.isEmpty() && q.prefectures.isEmpty() && q.cities.isEmpty() &&
                    q.stations.isEmpty() && q.polygon.isEmpty());
    }

    const auto yearFrom = [](QDate last) {
        return jmaShindoPresetQuery(JmaShindoPreset::yearShindo5, QDateTime(last, QTime(9, 0)))
            .from;
    };
    // The start is the end date with one taken from the year and one added to the day, and any
    // excess runs into the next month. 28 February 2024 becomes 29 February 2023, which is 1
    // March; 29 February becomes the 30th, which is 2 March. Stepping back a year with addYears
    // and then adding a day would give 1 March for both, because Qt clamps to the month's last
    // day.
    EXPECT_EQ(yearFrom(QDate(2024, 2, 28)), at(2023, 3, 1));
    EXPECT_EQ(yearFrom(QDate(2024, 2, 29)), at(2023, 3, 2)) << "the overflowing day carries";
    EXPECT_EQ(yearFrom(QDate(2024, 12, 31)), at(2024, 1, 1));
}

TEST(JmaShindoService, ReadsASearchWhole) {
    const std::optional<JmaShindoSearchResult> result = searchOf(searchData());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->events.size(), 2);
    const JmaShindoEvent& first = result->events.front();
    EXPECT_EQ(first.id, QStringLiteral("e1"));
    // The text carries no offset and is read as Japan time, so the expected value names that zone.
    EXPECT_EQ(first.timeJst, QDateTime(QDate(1995, 1, 17), QTime(5, 46, 52), kJst));
    EXPECT_EQ(first.magnitude, 7.3);
    EXPECT_EQ(first.depthRaw, QStringLiteral("16 km"));
    EXPECT_EQ(first.maxChar, QStringLiteral("7"));
    EXPECT_EQ(first.areaMaxChar, std::nullopt);
    EXPECT_EQ(first.latText, QStringLiteral("34°35.9′N"));
    ASSERT_EQ(result->counts.size(), 1);
    // The default nlohmann object iterates its keys sorted as "1", "7", "A". Copying them in that
    // order would put 7 before A, so the reader has to order them by the scale.
    const QList<QPair<QString, qint64>> scaleOrder{
        {QStringLiteral("1"), 40}, {QStringLiteral("A"), 2}, {QStringLiteral("7"), 1}};
    EXPECT_EQ(result->counts.front().counts, scaleOrder) << "class codes in the scale's order";
    EXPECT_EQ(result->counts.front().total, 43);
    EXPECT_EQ(result->summary, QStringList{QStringLiteral("2 events")});
    EXPECT_EQ(result->error, std::nullopt);
    EXPECT_TRUE(result->truncated);

    // These oddities do not spoil the read: a null or missing list becomes empty, and a truncated
    // flag of another type becomes false.
    json lenient = searchData();
    lenient["truncated"] = "yes";
    lenient["events"] = nullptr;
    lenient.erase("counts");
    lenient["error"] = "too many";
    const std::optional<JmaShindoSearchResult> plain = searchOf(lenient);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->truncated) << "only the JSON true sets it";
    EXPECT_TRUE(plain->events.isEmpty() && plain->counts.isEmpty());
    EXPECT_EQ(plain->error, QStringLiteral("too many"));
}

TEST(JmaShindoService, OneBadMemberMakesTheWholeSearchNone) {
    // Returns a fresh copy of the good data with one member replaced, or removed when no value is
    // given, so each case has a single fault.
    const auto changed = [](const char* pointer, std::optional<json> value) {
        json data = searchData();
        const json::json_pointer at(pointer);
        if (value) {
            data[at] = *value;
        } else {
            // A member is erased through its parent object, so the pointer is split into the
            // parent's path and the last key.
            data[at.parent_pointer()].erase(at.back());
        }
        return data;
    };
    // The first case damages only the second of two events, yet no partial list is returned.
    // Fractional counts are refused, and so is an object in place of the event list, although null
    // is accepted there.
    const json cases[] = {
        changed("/events/1/latText", std::nullopt), changed("/events/0/magRaw", 7.3),
        changed("/events/0/depthKm", "16"),         changed("/counts/0/counts/A", 2.5),
        changed("/counts/0/total", std::nullopt),   changed("/summary", std::nullopt),
        changed("/events", json::object()),         json::array(),
    };
    for (const json& data : cases) {
        SCOPED_TRACE(data.dump());
        EXPECT_EQ(searchOf(data), std::nullopt);
    }
}

TEST(JmaShindoService, EventDetailAndItsTimes) {
    json data = {{"hypocenters", nullptr}, {"stations", {shindoStation()}}};
    // The event id sits inside the scope, before the suffix of a forced read.
    Database db = databaseWith(QStringLiteral("shindo.event.19950117054652.refresh"),
                               {FakeCatalogFeed::resource(data)});
    auto read = db.service->fetchEvent(QStringLiteral("19950117054652"), true);
    const std::optional<JmaShindoDetail> detail = resultOf(read);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->hypocenters.isEmpty());
    ASSERT_EQ(detail->stations.size(), 1);
    EXPECT_EQ(
        detail->stations.front(),
        (JmaShindoStation{QStringLiteral("5310000"), QStringLiteral("神戸中央"), 34.69, 135.18,
                          QStringLiteral("D"), QStringLiteral("6強"), QString(), 12}));

    // Null stations would read as an empty list; a value of another kind refuses the whole detail.
    data["stations"] = json::object();
    Database bad =
        databaseWith(QStringLiteral("shindo.event.x"), {FakeCatalogFeed::resource(data)});
    auto refused = bad.service->fetchEvent(QStringLiteral("x"), false);
    EXPECT_EQ(resultOf(refused), std::nullopt) << "stations that are no list";

    const QDateTime quake(QDate(1995, 1, 17), QTime(5, 46, 52), kJst);
    // Text without an offset is Japan time, with either a T or a space in the middle. With an
    // offset the instant is converted: 20:46:52Z on the 16th plus nine hours is 05:46:52 on the
    // 17th. Null or unreadable text leaves the time empty but keeps the event.
    const std::pair<json, std::optional<QDateTime>> times[] = {
        {"1995-01-17T05:46:52", quake},  {"1995-01-17 05:46:52", quake},
        {"1995-01-16T20:46:52Z", quake}, {"1995-01-17T05:46:52+09:00", quake},
        {nullptr, std::nullopt},         {"不明", std::nullopt},
    };
    // In January New York is 14 hours behind Japan, so a time wrongly read in the local zone
    // cannot pass.
    testing::LocalTimeZone newYork("America/New_York");
    for (const auto& [text, time] : times) {
        SCOPED_TRACE(text.dump());
        json event = shindoHypocenter("e1");
        event["timeJst"] = text;
        // The counts may be left out, but a search without a summary is refused, so an empty one
        // is given.
        const std::optional<JmaShindoSearchResult> result =
            searchOf({{"events", {event}}, {"summary", json::array()}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->events.front().timeJst, time);
        if (time) {
            // QDateTime equality compares instants whatever the zone, so the wall-clock fields
            // need a check of their own.
            EXPECT_EQ(result->events.front().timeJst->time(), QTime(5, 46, 52)) << "JST fields";
        }
    }
}

TEST(JmaShindoService, MasterDataAndItsForcedRead) {
    const json data = {{"periodStart", "1919-01-01"},
                       {"periodEnd", "2024-03-08"},
                       {"epicenters", {"石狩地方北部"}},
                       {"cities", {{{"code", "0110000"}, {"name", "札幌市"}}}},
                       {"stations", nullptr}};
    Database db =
        databaseWith(QStringLiteral("shindo.master.refresh"), {FakeCatalogFeed::resource(data)});
    auto read = db.service->fetchMaster(true);
    const std::optional<JmaShindoMaster> master = resultOf(read);
    ASSERT_TRUE(master);
    // A forced read asks for the refresh scope alone, without trying the plain one as well.
    EXPECT_EQ(db.feed->scopes(), QStringList{QStringLiteral("shindo.master.refresh")});
    EXPECT_EQ(master->periodEnd, QStringLiteral("2024-03-08"));
    EXPECT_EQ(master->epicenters, QStringList{QStringLiteral("石狩地方北部")});
    EXPECT_EQ(master->cities,
              (QList<JmaShindoArea>{{QStringLiteral("0110000"), QStringLiteral("札幌市")}}));
    EXPECT_TRUE(master->stations.isEmpty());

    // One city without a name refuses the whole master data, just as one bad event refuses a
    // search.
    json nameless = data;
    nameless["cities"][0].erase("name");
    Database bad =
        databaseWith(QStringLiteral("shindo.master"), {FakeCatalogFeed::resource(nameless)});
    auto refused = bad.service->fetchMaster();
    EXPECT_EQ(resultOf(refused), std::nullopt);
}

TEST(JmaShindoService, EveryFailureAnswersNoneWithOneLineNamingTheScope) {
    const QString scope = QStringLiteral("shindo.master");
    // In order: a cloud error, a feed that is switched off, a script with nothing to play, a
    // malformed resource, and a resource without content.
    const std::vector<FakeCatalogFeed::Step> failures[] = {
        {CloudError(QStringLiteral("network"))},       {FakeCatalogFeed::switchedOff()}, {},
        {FormatError("Invalid signed feed resource")}, {FeedResource{std::nullopt, 1}},
    };
    for (const std::vector<FakeCatalogFeed::Step>& steps : failures) {
        // Created anew for each failure, so the count of one warning covers that read alone.
        testing::LogCapture log;
        Database db = databaseWith(scope, steps);
        auto read = db.service->fetchMaster();
        EXPECT_EQ(resultOf(read), std::nullopt);
        ASSERT_EQ(log.warnings().size(), 1);
        // The space after the scope matters: a line naming "shindo.master.refresh" would otherwise
        // match too.
        EXPECT_TRUE(log.warnings().front().startsWith(scope + u' '))
            << log.warnings().front().toStdString();
    }

    testing::LogCapture log;
    Database db = databaseWith(QStringLiteral("shindo.search"), {});
    JmaShindoQuery unsendable =
        jmaShindoPresetQuery(JmaShindoPreset::week, QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    // A default-built QDateTime is null and has no date or time fields to write into the input.
    unsendable.from = QDateTime();
    auto search = db.service->search(unsendable, false);
    EXPECT_EQ(resultOf(search), std::nullopt) << "a query without a start";
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST(JmaShindoService, AServiceGoneMidReadLeavesTheReadHarmless) {
    // The clock and the counter are declared before the database and the read, so they are
    // destroyed last and outlive the feed that uses them.
    testing::VirtualClock clock;
    int disposals = 0;
    const json master = {
        {"periodStart", "1919-01-01"}, {"periodEnd", "2024-03-08"}, {"epicenters", json::array()}};
    Database db =
        databaseWith(QStringLiteral("shindo.master"),
                     {FakeCatalogFeed::Pause{1000}, FakeCatalogFeed::resource(master)}, &clock);
    db.feed->countDisposalsIn(disposals);
    auto read = db.service->fetchMaster();
    // Must come after the last use of db.feed. The read holds the feed from here on, so disposal
    // is counted now although the feed itself still exists.
    db.service.reset();
    EXPECT_EQ(disposals, 1) << "the service disposes its feed as it goes";
    EXPECT_FALSE(read.isReady());
    // Virtual time covers the scripted 1000 ms pause at once, without a real wait.
    clock.advance(1000);
    ASSERT_TRUE(read.isReady()) << "the read ends on its own, over the feed it keeps";
    const std::optional<JmaShindoMaster> late = resultOf(read);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->periodEnd, QStringLiteral("2024-03-08"));
}

}  // namespace
}  // namespace varnek
