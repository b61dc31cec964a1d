/*
 * Checks the JSON that feeds the home widget and the rule for when it is sent. The first tests
 * call the payload builder directly with hand-made earthquakes and tsunami alerts at a given time.
 * The later ones put events into the earthquake provider of a scope, let HomeWidgetSync build from
 * there and look at what a recording sink received. Times are given in UTC and expected in China
 * time.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimeZone>

#include "app/home_widget_sync.h"
#include "clock/iso_time.h"
#include "reactive/provider_scope.h"
#include "services/desktop/home_widget_service.h"
#include "state/sources/earthquake_provider.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::ordered_json;

constexpr qint64 kNowMs = 1'704'089'400'000;  // 2024-01-01 06:10 UTC, 14:10 in China

// The origin time is counted back from kNowMs, so a larger minutesAgo means an older event
// whatever its place in a list.
EarthquakeEvent quake(const QString& id, qint64 minutesAgo, const QString& place, double magnitude,
                      const QString& shindo) {
    EarthquakeEvent event;
    event.id = id;
    event.originTime = iso_time::format(kNowMs - minutesAgo * 60'000);
    event.hypoCenter = place;
    event.magnitude = magnitude;
    event.maxShindo = shindo;
    return event;
}

// The regions hold a blank entry and 岩手県 twice. The blank one is dropped everywhere, but the
// duplicate is treated differently by the areas text and by the rows of a group.
TsunamiAlert tsunami(const QString& level, bool drill, bool cancelled) {
    TsunamiAlert alert;
    alert.level = level;
    alert.headline = QStringLiteral("津波警報を発表しました");
    alert.drill = drill;
    alert.cancelled = cancelled;
    alert.regions = {"岩手県", "宮城県", " ", "岩手県", "福島県", "茨城県", "千葉県"};
    alert.issueTime = QStringLiteral("1日14時05分");
    return alert;
}

ordered_json build(const QList<EarthquakeEvent>& active, const QList<TsunamiAlert>& alerts,
                   const QList<EarthquakeEvent>& events) {
    return home_widget_service::buildHomeWidgetPayload(
        active, alerts, events, QDateTime::fromMSecsSinceEpoch(kNowMs, QTimeZone::utc()));
}

TEST(HomeWidgetPayload, WholePayloadOfAnEarlyWarningAndATsunamiWarning) {
    testing::InterfaceLanguage chinese(QStringLiteral("zh"));
    EarthquakeEvent eew = quake("eew-1", 1, "石川県能登地方", 7.6, "5+");
    // The warning is passed both as active and among the events, second in the list. The payload
    // lists it once, and first, because rows are ordered newest first.
    eew.isEew = true;
    eew.kind = QStringLiteral("予報");
    const QList<EarthquakeEvent> events = {
        quake("q-2", 30, "宮城県沖", 6.0, "4"), eew,
        quake("q-3", 24 * 60, "  ", 4.0, "3"),               // no place: not listed
        quake("q-4", 20 * 60, "台湾花莲县海域", 5.0, "1-"),  // yesterday in China time
    };
    const ordered_json payload = build({eew}, {tsunami("津波警報", false, false)}, events);
    // The text is compared whole, so the key order counts as well. The areas name four distinct
    // regions, while the group keeps the duplicate: its total is 6 and its first four rows repeat
    // 岩手県. Event q-4 lies 20 hours back, at 18:10 on 31 December in China, so it shows a date
    // instead of a time.
    const char* expected =
        R"({"updatedAt":1704089400000,"earthquakes":[)"
        R"({"time":"14:09","place":"石川県能登地方","mag":"M7.6","shindo":"5強","color":"#FF3B4D"},)"
        R"({"time":"13:40","place":"宮城県沖","mag":"M6","shindo":"4","color":"#FFC000"},)"
        R"({"time":"12/31","place":"台湾花莲县海域","mag":"M5","shindo":"0","color":"#8CEBFF"}],)"
        R"("tsunami":{"active":true,"level":"津波警報","areas":"岩手県 · 宮城県 · 福島県 · 茨城県",)"
        R"("detail":"津波警報を発表しました","time":"14:05","color":"#FF9F0A",)"
        R"("left":"▼预计抵达","right":"▼最大波高","groups":[{"label":"津波警報","color":"#F57C00",)"
        R"("accent":"#FF9F0A","dark":true,"total":6,"rows":[)"
        R"({"area":"岩手県","station":"","day":"","period":"","time":"","height":"","unit":"","condition":""},)"
        R"({"area":"宮城県","station":"","day":"","period":"","time":"","height":"","unit":"","condition":""},)"
        R"({"area":"岩手県","station":"","day":"","period":"","time":"","height":"","unit":"","condition":""},)"
        R"({"area":"福島県","station":"","day":"","period":"","time":"","height":"","unit":"","condition":""}]}]},)"
        R"("attention":[)"
        R"({"kind":"速报","text":"石川県能登地方 M7.6 震度5強","time":"14:09","color":"#FF2D55"},)"
        R"({"kind":"海啸","text":"津波警報 · 岩手県 · 宮城県 · 福島県 · 茨城県","time":"14:05","color":"#FF9F0A"},)"
        R"({"kind":"地震","text":"宮城県沖 M6 震度4","time":"13:40","color":"#FFC000"}]})";
    EXPECT_EQ(payload.dump(), expected);
}

TEST(HomeWidgetPayload, TsunamiBlockWithoutAnAlertInForce) {
    struct Case {
        QList<TsunamiAlert> alerts;
        const char* level;
        const char* detail;
        const char* color;
    };
    // A drill alone counts as no alert at all. Once a cancelled alert is in the list the block
    // says that the warning was lifted, even with a drill ahead of it.
    const Case cases[] = {
        {{tsunami("津波警報", true, false)},
         "无生效海啸警报",
         "JMA / 自然资源部暂无海啸信息",
         "#A8D4FF"},
        {{tsunami("津波警報", true, false), tsunami("津波警報", false, true)},
         "海啸警报已解除",
         "最近一条海啸信息已经解除",
         "#9AA0A6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Copied on purpose of lifetime: the payload is a temporary, and a reference into it would
        // dangle after this statement.
        const ordered_json block = build({}, c.alerts, {})["tsunami"];
        EXPECT_EQ(block["active"], false);
        EXPECT_EQ(block["level"], c.level);
        EXPECT_EQ(block["detail"], c.detail);
        EXPECT_EQ(block["color"], c.color);
        EXPECT_EQ(block["left"], "▼预计抵达");
        EXPECT_EQ(block["right"], "▼最大波高");
        EXPECT_EQ(block["areas"], "");
        EXPECT_TRUE(block["groups"].empty());
    }
}

TEST(HomeWidgetPayload, TsunamiClockTexts) {
    // Hours and minutes are padded to two digits, and an ISO time is taken as written, without a
    // shift between zones. A text without a time is cut to its first 12 characters, and a blank
    // one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"14時05分", "14:05"},
        {" 9 : 7 ", "09:07"},
        {"2024-01-01T05:30", "05:30"},
        {"潮位観測中のため時刻未定です", "潮位観測中のため時刻未定"},
        {"  ", ""}};
    for (const auto& [issued, clock] : cases) {
        SCOPED_TRACE(issued);
        TsunamiAlert alert = tsunami("大津波警報", false, false);
        alert.issueTime = QString::fromUtf8(issued);
        EXPECT_EQ(build({}, {alert}, {})["tsunami"]["time"], clock);
    }
}

// A sink that keeps what it is given.
class RecordingSink final : public HomeWidgetService {
public:
    // Records a copy and answers true, so each entry in pushed is one delivery that the sync
    // decided to make.
    bool push(const ordered_json& payload) override {
        pushed.push_back(payload);
        return true;
    }
    std::vector<ordered_json> pushed;
};

// The sync keeps using the scope and the sink, so both are declared before it. The constructor
// body runs after the members exist, which means the virtual clock enters the scope only once the
// sync is built.
class HomeWidgetSyncTest : public ::testing::Test {
protected:
    HomeWidgetSyncTest() { testing::useClock(scope, clock); }

    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    testing::VirtualClock clock{kNowMs};
    ProviderScope scope;
    RecordingSink sink;
    HomeWidgetSync sync{scope, std::make_unique<QLabel>(), sink};
};

TEST_F(HomeWidgetSyncTest, PushesOnlyWhatChanged) {
    sync.push(true);
    EXPECT_TRUE(sink.pushed.empty());  // an empty state is never pushed
    EXPECT_FALSE(sync.lastPayload().has_value());

    QList<EarthquakeEvent> events;
    for (int i = 0; i < 25; ++i) {
        events.append(quake(QStringLiteral("q-%1").arg(i), i, QStringLiteral("地点%1").arg(i), 3.0,
                            QStringLiteral("1")));
    }
    events[0].cancelled = true;
    events[1].hypoCenter = QString();
    // The provider receives the events oldest first, so the order of the rows below comes from
    // sorting and not from the input.
    std::reverse(events.begin(), events.end());
    scope.read(earthquakeProvider).update(events, {});
    sync.push();
    ASSERT_EQ(sink.pushed.size(), 1u);
    const ordered_json& rows = sink.pushed[0]["earthquakes"];
    // Of 25 events, number 0 is cancelled and number 1 has no place. The remaining 23 are cut to
    // the 20 newest, numbers 2 to 21.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front()["place"], "地点2");
    EXPECT_EQ(rows.back()["place"], "地点21");

    clock.advance(60'000);  // only the build time differs
    sync.push();
    EXPECT_EQ(sink.pushed.size(), 1u);
    // A resume pushes even though nothing but updatedAt differs, which the plain push() before it
    // did not do.
    sync.appResumed();
    EXPECT_EQ(sink.pushed.size(), 2u);
    EXPECT_EQ(sink.pushed[1]["updatedAt"], kNowMs + 60'000);
}

TEST_F(HomeWidgetSyncTest, AnActiveWarningAmongTheEventsIsListedOnce) {
    EarthquakeEvent eew = quake("e-1", 0, "能登半島沖", 6.8, "6-");
    eew.isEew = true;
    const QList<EarthquakeEvent> events = {eew, quake("q-1", 5, "宮城県沖", 5.6, "3"),
                                           quake("q-2", 9, "福島県沖", 4.0, "3")};
    scope.read(earthquakeProvider).update(events, {eew});
    sync.push();
    ASSERT_EQ(sink.pushed.size(), 1u);
    const ordered_json& attention = sink.pushed[0]["attention"];
    // The warning appears once although it is both active and among the events; the two
    // earthquakes follow, newest first.
    ASSERT_EQ(attention.size(), 3u);
    EXPECT_EQ(attention[0]["kind"], "速报");
    EXPECT_EQ(attention[0]["color"], "#FF2D55");
    EXPECT_EQ(attention[1]["text"], "宮城県沖 M5.6 震度3");
    EXPECT_EQ(attention[2]["text"], "福島県沖 M4 震度3");
}

}  // namespace
}  // namespace varnek
