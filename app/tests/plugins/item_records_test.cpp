/*
 * Checks how the records a plugin delivers (events, stations, overlays, cards, metrics, offers,
 * rules and logs) are read from JSON. Each test passes parsed JSON to a type's fromJson and
 * compares the fields. Together they fix which of several keys wins, which defaults fill the gaps,
 * how texts and numbers convert, and which values make the reader throw. Two tests go beyond
 * reading: one compares values against a rule's threshold, the other pins the local time zone
 * before it reads time texts.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "plugins/plugin_json.h"
#include "plugins/protocol/plugin_card_data.h"
#include "plugins/protocol/plugin_event_data.h"
#include "plugins/protocol/plugin_log_data.h"
#include "plugins/protocol/plugin_metric_data.h"
#include "plugins/protocol/plugin_offer_data.h"
#include "plugins/protocol/plugin_overlay_data.h"
#include "plugins/protocol/plugin_rule_data.h"
#include "plugins/protocol/plugin_station_data.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;
using testing::pluginJson;

// Exceptions from fromJson pass through, which the test of failing reads relies on.
PluginEventData eventOf(const char* json) {
    return PluginEventData::fromJson(pluginJson(json));
}

// Builds the expected times in UTC explicitly, so they don't depend on the zone of the machine
// running the tests.
QDateTime utc(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc());
}

// Starts with an event using alternative keys, where numbers may also come as text ("35.5"), then
// runs a table in which each case checks only the fields it is about.
TEST(PluginEvents, KeysDefaultsAndAlternatives) {
    const PluginEventData event =
        eventOf(R"({"eventId": "x1", "lat": "35.5", "lon": 139.7, "mag": 6.1, "time": 1.7e12})");
    EXPECT_EQ(event.id, u"x1");
    EXPECT_EQ(event.title, u"未命名事件");
    EXPECT_EQ(event.latitude, 35.5);
    EXPECT_EQ(event.longitude, 139.7);
    EXPECT_EQ(event.magnitude, 6.1);
    // A numeric time counts milliseconds since 1970: 1.7e12 is 1,700,000,000 seconds, which falls
    // on 2023-11-14 at 22:13:20 UTC.
    EXPECT_EQ(event.time, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone::utc()));
    EXPECT_TRUE(event.active);
    EXPECT_EQ(event.reportNum, 0);
    // Optional fields stay unset when their key is missing, unlike reportNum and active, which
    // have defaults.
    EXPECT_EQ(event.shindo, std::nullopt);
    EXPECT_EQ(event.color, std::nullopt);

    const struct {
        const char* what;
        const char* json;
        // Every case brings its own check, so a case can look at one field or at a dozen without
        // spelling out the rest of the event.
        std::function<void(const PluginEventData&)> check;
    } cases[] = {
        {"a null id gives way", R"({"id": null, "eventId": "b", "EventID": "c"})",
         [](const PluginEventData& e) { EXPECT_EQ(e.id, u"b"); }},
        {"hypoCenter is title and place", R"({"hypoCenter": "X"})",
         [](const PluginEventData& e) {
             // One key feeds two fields here; the next case shows that name and place take
             // precedence over it.
             EXPECT_EQ(e.title, u"X");
             EXPECT_EQ(e.place, u"X");
         }},
        {"title and place of their own", R"({"name": "N", "place": "P", "hypoCenter": "X"})",
         [](const PluginEventData& e) {
             EXPECT_EQ(e.title, u"N");
             EXPECT_EQ(e.place, u"P");
         }},
        {"the first key present decides", R"({"latitude": "north", "lat": 35})",
         [](const PluginEventData& e) { EXPECT_EQ(e.latitude, std::nullopt); }},
        {"every alternative",
         R"({"EventID": 7, "originTime": 0, "reportAt": "2024-01-02T03:04:05Z", "lng": 1,
             "depthKm": "10", "maxIntensity": 4.5, "shindo": "5+", "body": "b", "link": "u",
             "color": "red", "cancelled": true, "warnRegionCount": 2.5, "kind": "警报",
             "report": "3", "isEew": true, "finalMessage": "最終報"})",
         [](const PluginEventData& e) {
             EXPECT_EQ(e.id, u"7");
             EXPECT_EQ(e.time, utc(0));
             EXPECT_EQ(e.reportTime, utc(1'704'164'645'000));
             EXPECT_EQ(e.longitude, 1.0);
             EXPECT_EQ(e.depth, 10.0);
             EXPECT_EQ(e.maxEstimatedIntensity, 4.5);
             EXPECT_EQ(e.shindo, u"5+");
             EXPECT_EQ(e.description, u"b");
             EXPECT_EQ(e.url, u"u");
             // Colour names map to the app's own shades, given as 0xAARRGGBB, so "red" is not pure
             // FF0000.
             EXPECT_EQ(e.color, 0xFFFF4444u);
             EXPECT_TRUE(e.cancel);
             // Whole-number fields round a fraction instead of cutting it: 2.5 gives 3.
             EXPECT_EQ(e.warnRegionCount, 3);
             EXPECT_EQ(e.eewKind, u"警报");
             EXPECT_EQ(e.reportNum, 3);
             EXPECT_TRUE(e.isEew);
             EXPECT_EQ(e.finalMessage, u"最終報");
         }},
        {"only the JSON false ends an event", R"({"active": 0})",
         [](const PluginEventData& e) { EXPECT_TRUE(e.active); }},
        {"a text false does not end it", R"({"active": "false"})",
         [](const PluginEventData& e) { EXPECT_TRUE(e.active); }},
        {"the JSON false ends it", R"({"active": false})",
         [](const PluginEventData& e) { EXPECT_FALSE(e.active); }},
        {"a text true cancels nothing", R"({"cancel": "true", "isEew": 1})",
         [](const PluginEventData& e) {
             EXPECT_FALSE(e.cancel);
             EXPECT_FALSE(e.isEew);
         }},
        {"not an object reads as empty", "[1]",
         [](const PluginEventData& e) { EXPECT_EQ(e, PluginEventData()); }},
    };
    for (const auto& [what, json, check] : cases) {
        SCOPED_TRACE(what);
        check(eventOf(json));
    }
}

// Most odd values fall back to a default, but these raise FormatError: a finalMessage that is
// neither text nor null, report numbers that are not finite or don't fit the integer, and times
// out of range.
TEST(PluginEvents, TheReaderFailsOnlyWhereItMust) {
    // The limit for times is 8,640,000,000,000,000 ms on either side of 1970, which is 100 million
    // days. One millisecond more fails, and so does -8640000000000000.5e1, which is ten times the
    // limit. 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
    for (const char* json :
         {R"({"finalMessage": true})", R"({"finalMessage": {}})", R"({"reportNum": "NaN"})",
          R"({"ReportNum": 9223372036854775808})", R"({"report": 1e300})",
          R"({"warnRegionCount": "-Infinity"})", R"({"time": 1.7e18})",
          R"({"timestamp": 8640000000000001})", R"({"reportTime": -8640000000000000.5e1})",
          R"({"reportAt": 18446744073709551615})"}) {
        EXPECT_THROW(eventOf(json), FormatError) << json;
    }
    // The limit itself is still accepted.
    EXPECT_EQ(eventOf(R"({"time": 8640000000000000})").time, utc(8'640'000'000'000'000));
    // Rounding would give -2 here, so times are converted differently from counts such as
    // warnRegionCount.
    EXPECT_EQ(eventOf(R"({"time": -1.9})").time, utc(-1)) << "truncated toward zero";
    EXPECT_EQ(eventOf(R"({"finalMessage": null})").finalMessage, std::nullopt);
}

// A text without an offset is local time, while Z, +09:00 and +0900 fix the moment. Separators,
// seconds and even minutes may be left out, and a bare date means midnight. Texts that don't parse
// leave the time unset instead of throwing, among them a text of digits that would be valid as a
// number.
TEST(PluginEvents, TimeTextsAreIso8601) {
    // Must come before any local time is computed below. In this POSIX notation the sign is
    // reversed: JST-9 lies nine hours ahead of UTC.
    const testing::LocalTimeZone tokyo("JST-9");
    const qint64 localNoon = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // Stops the test if the zone did not take effect, since the expected local values would then
    // be wrong too. The 12:00 UTC cases below lie 32,400,000 ms, or nine hours, later.
    ASSERT_EQ(localNoon, 1'714'532'400'000) << "12:00 in Tokyo is 03:00 UTC";
    const struct {
        const char* time;
        std::optional<qint64> epochMs;
    } cases[] = {
        {"2024-05-01 12:00", localNoon},
        {"2024-05-01T12", localNoon},
        {"20240501T12:00:00", localNoon},
        {"2024-05-01T12:00:00Z", 1'714'564'800'000},
        {"2024-05-01T12:00:00.25Z", 1'714'564'800'250},
        {"2024-05-01T21:00:00+09:00", 1'714'564'800'000},
        {"2024-05-01T21:00+0900", 1'714'564'800'000},
        {"20240501", QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch()},
        {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0)).toMSecsSinceEpoch()},
        {"yesterday", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024050", std::nullopt},
        {"1714564800000", std::nullopt},
    };
    for (const auto& [time, epochMs] : cases) {
        nlohmann::ordered_json json = {{"time", time}};
        const std::optional<QDateTime> read = PluginEventData::fromJson(json).time;
        // Compares moments in milliseconds, so the zone a QDateTime carries makes no difference;
        // an unset time must match nullopt.
        EXPECT_EQ(read ? std::optional(read->toMSecsSinceEpoch()) : std::nullopt, epochMs) << time;
    }
    EXPECT_EQ(eventOf(R"({"time": true})").time, std::nullopt);
}

// A station without data still gets a name and the position 0, 0, where an event would leave its
// latitude unset.
TEST(PluginStations, DefaultsAndKeys) {
    const PluginStationData bare = PluginStationData::fromJson(pluginJson("{}"));
    EXPECT_EQ(bare.name, u"自定义测站");
    EXPECT_EQ(bare.latitude, 0.0);
    EXPECT_EQ(bare.longitude, 0.0);
    EXPECT_EQ(bare.id, u"");

    const PluginStationData station = PluginStationData::fromJson(pluginJson(
        R"({"id": "i", "code": "c", "lat": 35, "lng": "139.5", "kind": "MEMS", "pga": "12.5",
            "intensity": "4.2", "time": 0, "color": "#00ff00"})"));
    // For stations, code comes before id when both are present.
    EXPECT_EQ(station.id, u"c");
    EXPECT_EQ(station.latitude, 35.0);
    EXPECT_EQ(station.longitude, 139.5);
    EXPECT_EQ(station.kind, u"MEMS");
    EXPECT_EQ(station.pga, 12.5);
    EXPECT_EQ(station.shindo, 4.2);
    EXPECT_EQ(station.observedAt, utc(0));
    EXPECT_EQ(station.color, 0xFF00FF00u);
    // 1e20 ms lies beyond the time limit, so a single bad time fails the whole station.
    EXPECT_THROW(PluginStationData::fromJson(pluginJson(R"({"observedAt": 1e20})")), RangeError);
}

// Covers the mapping from words to shapes, the defaults, and the ids made up for overlays that
// bring none.
TEST(PluginOverlays, ShapesDefaultsAndIds) {
    // Shape words match exactly, so "Circle" is as unknown as "rect" and becomes a marker. Some
    // words are synonyms, such as line and polyline, and type is used when shape is missing or
    // null.
    const struct {
        const char* json;
        PluginOverlayShape shape;
    } shapes[] = {
        {R"({"shape": "circle"})", PluginOverlayShape::circle},
        {R"({"shape": "Circle"})", PluginOverlayShape::marker},
        {R"({"shape": "rect"})", PluginOverlayShape::marker},
        {R"({"type": "line"})", PluginOverlayShape::polyline},
        {R"({"shape": "polyline"})", PluginOverlayShape::polyline},
        {R"({"shape": "area"})", PluginOverlayShape::polygon},
        {R"({"shape": null, "type": "polygon"})", PluginOverlayShape::polygon},
        {R"({"shape": "label"})", PluginOverlayShape::text},
        {R"({"shape": "text"})", PluginOverlayShape::text},
        {"{}", PluginOverlayShape::marker},
    };
    for (const auto& [json, shape] : shapes) {
        EXPECT_EQ(PluginOverlayData::fromJson(pluginJson(json)).shape, shape) << json;
    }

    // Points may also be a text: "35,139" is one point, latitude first.
    const nlohmann::ordered_json idless = pluginJson(R"({"points": "35,139"})");
    const PluginOverlayData overlay = PluginOverlayData::fromJson(idless);
    EXPECT_EQ(overlay.color, 0xFF4488FFu);
    EXPECT_EQ(overlay.fillColor, std::nullopt);
    EXPECT_EQ(overlay.strokeWidth, 2.0);
    EXPECT_EQ(overlay.radius, 8.0);
    EXPECT_EQ(overlay.points, QList<PluginPoint>({{35, 139}}));
    const QRegularExpression generated(u"^ov_([0-9]+)$"_s);
    const QRegularExpressionMatch match = generated.match(overlay.id);
    // The number is read from the match next, so the test can't go on without one.
    ASSERT_TRUE(match.hasMatch()) << overlay.id.toStdString();
    const qint64 drawn = match.captured(1).toLongLong();
    // The drawn number lies between 1 and 2^30 - 1 = 1,073,741,823.
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, (1 << 30) - 1);
    // A draw of 2^30 - 1 values repeats within a few deliveries once in a hundred million runs.
    bool gotAnother = false;
    // One repeated id is possible by chance, so up to three further readings may supply a
    // different one, and the loop ends at the first that does.
    for (int delivery = 0; delivery < 3 && !gotAnother; ++delivery) {
        gotAnother = PluginOverlayData::fromJson(idless).id != overlay.id;
    }
    EXPECT_TRUE(gotAnother) << "the same id-less overlay delivered again gets a new id";

    // Plain overlays read coordinates as latitude and longitude, so [1, 2] stays {1, 2}; the same
    // pair in a GeoJSON geometry would be swapped.
    const PluginOverlayData full = PluginOverlayData::fromJson(pluginJson(
        R"({"id": 5, "coordinates": [[1, 2]], "title": "T", "color": "blue", "fill": "80ff0000",
            "width": "3.5", "radius": 20, "description": "D"})"));
    EXPECT_EQ(full.id, u"5");
    EXPECT_EQ(full.points, QList<PluginPoint>({{1, 2}}));
    EXPECT_EQ(full.label, u"T");
    EXPECT_EQ(full.color, 0xFF4488FFu);
    // Eight hex digits are read with the alpha first, here 80, and the leading # may be left out.
    EXPECT_EQ(full.fillColor, 0x80FF0000u);
    EXPECT_EQ(full.strokeWidth, 3.5);
    EXPECT_EQ(full.radius, 20.0);
    EXPECT_EQ(full.tooltip, u"D");
}

// An object gives a row per member in its written order, with each value in its JSON text form, so
// null becomes "null" and [true] becomes "[true]". In an array, entries that are no object, such
// as 3, are skipped; label wins over key, and a missing or null value becomes an empty text. A
// plain text gives no rows.
TEST(PluginCards, RowsFromArraysOrObjects) {
    const struct {
        const char* rows;
        QList<PluginCardRow> expected;
    } cases[] = {
        {R"({"b": 1, "a": null, "c": [true]})",
         {{u"b"_s, u"1"_s}, {u"a"_s, u"null"_s}, {u"c"_s, u"[true]"_s}}},
        {R"([{"key": "k"}, 3, {"label": "L", "key": "K", "value": 2.0}, {"value": null}])",
         {{u"k"_s, u""_s}, {u"L"_s, u"2.0"_s}, {u""_s, u""_s}}},
        {R"("a: 1")", {}},
    };
    for (const auto& [rows, expected] : cases) {
        nlohmann::ordered_json card = pluginJson(R"({"id": "c"})");
        // The rows are set as parsed JSON, so each case can be an object, an array or a text.
        card["rows"] = pluginJson(rows);
        EXPECT_EQ(PluginCardData::fromJson(card).rows, expected) << rows;
    }
    const PluginCardData card =
        PluginCardData::fromJson(pluginJson(R"({"text": "B", "link": "u", "priority": "2.5"})"));
    EXPECT_TRUE(card.id.startsWith(u"card_"));
    EXPECT_EQ(card.title, u"信息卡");
    EXPECT_EQ(card.body, u"B");
    EXPECT_EQ(card.url, u"u");
    // A text works as a number here too, and 2.5 is rounded up to 3.
    EXPECT_EQ(card.priority, 3);
}

// The history keeps what reads as a number, "2" included, and drops "x" and null without leaving a
// gap. An unset max stays distinct from a min of 0.
TEST(PluginMetrics, DefaultsAndHistory) {
    const PluginMetricData metric = PluginMetricData::fromJson(
        pluginJson(R"({"name": "PGA", "value": "1.5", "history": [1, "2", "x", null], "min": 0})"));
    EXPECT_TRUE(metric.id.startsWith(u"metric_"));
    EXPECT_EQ(metric.label, u"PGA");
    EXPECT_EQ(metric.value, 1.5);
    EXPECT_EQ(metric.history, QList<double>({1.0, 2.0}));
    EXPECT_EQ(metric.min, 0.0);
    EXPECT_EQ(metric.max, std::nullopt);
    // A history that is no array reads as empty, and the value falls back to 0.
    const PluginMetricData bare = PluginMetricData::fromJson(pluginJson(R"({"history": 5})"));
    EXPECT_EQ(bare.label, u"指标");
    EXPECT_EQ(bare.value, 0.0);
    EXPECT_TRUE(bare.history.isEmpty());
}

TEST(PluginOffers, KeepOnlyTheirIds) {
    EXPECT_EQ(PluginTileData::fromJson(pluginJson(R"({"id": "t", "maxZoom": 18})")).id, u"t");
    EXPECT_TRUE(PluginTileData::fromJson(pluginJson("{}")).id.startsWith(u"tile_"));
    EXPECT_TRUE(PluginActionData::fromJson(pluginJson("{}")).id.startsWith(u"act_"));
    EXPECT_TRUE(PluginNotificationData::fromJson(pluginJson("{}")).id.startsWith(u"ntf_"));
    EXPECT_EQ(PluginNotificationData::fromJson(pluginJson(R"({"id": 1.5})")).id, u"1.5");
    // maxZoom is still checked although the record keeps only the id, so an infinite value fails
    // the read.
    EXPECT_THROW(PluginTileData::fromJson(pluginJson(R"({"maxZoom": "Infinity"})")), RangeError);
}

// Reading and comparing are tested apart: the table sets a rule's fields directly, so its results
// don't depend on the JSON reader. The JSON keys cmp, value and color end up in comparator,
// threshold and set.
TEST(PluginRules, ReadingAndComparing) {
    const PluginRuleData defaults = PluginRuleData::fromJson(pluginJson("{}"));
    EXPECT_EQ(defaults, PluginRuleData());
    EXPECT_EQ(defaults.target, u"metrics");
    EXPECT_EQ(defaults.op, u"keep");
    const PluginRuleData read = PluginRuleData::fromJson(pluginJson(
        R"({"target": "events", "op": "color", "cmp": "<", "value": "5", "color": "red"})"));
    EXPECT_EQ(read.comparator, u"<");
    EXPECT_EQ(read.threshold, 5.0);
    EXPECT_EQ(read.set, u"red");

    const double nan = std::nan("");
    // The boundary cases use equal values, where > fails but >= and <= hold; => gives the same
    // results as >=. With NaN on either side the ordered comparisons and == are false and != is
    // true, as in IEEE arithmetic.
    const struct {
        const char* comparator;
        double value;
        double threshold;
        bool matches;
    } cases[] = {
        {">", 5, 4, true},     {">", 4, 4, false},   {"<", 3, 4, true},       {"<=", 4, 4, true},
        {"<=", 5, 4, false},   {"==", 4, 4, true},   {"!=", 4, 4, false},     {">=", 4, 4, true},
        {">=", 3, 4, false},   {"=>", 4, 4, true},   {"=>", 3, 4, false},     {"", 5, 0, true},
        {">", nan, 4, false},  {"<", nan, 4, false}, {"==", nan, nan, false}, {">=", 4, nan, false},
        {"=>", 4, nan, false}, {"!=", nan, 4, true}, {"!=", 4, nan, true},
    };
    for (const auto& [comparator, value, threshold, matches] : cases) {
        PluginRuleData rule;
        rule.comparator = QString::fromLatin1(comparator);
        rule.threshold = threshold;
        EXPECT_EQ(rule.matches(value), matches) << value << ' ' << comparator << ' ' << threshold;
    }
    // A threshold given as the text "NaN" must not throw; != then holds for 1.0 and <= does not.
    PluginRuleData fromNaN =
        PluginRuleData::fromJson(pluginJson(R"({"threshold": "NaN", "cmp": "!="})"));
    EXPECT_TRUE(fromNaN.matches(1.0));
    fromNaN.comparator = u"<="_s;
    EXPECT_FALSE(fromNaN.matches(1.0));
}

// Level words are case-sensitive: warn and warning mean the same, while "WARN" falls back to info,
// as does a missing level. The message comes from text when message is missing or null, and a
// number such as 5 is turned into its text.
TEST(PluginLogs, LevelWords) {
    const struct {
        const char* json;
        PluginLogLevel level;
        const char* message;
    } cases[] = {
        {R"({"level": "debug", "message": "m"})", PluginLogLevel::debug, "m"},
        {R"({"level": "warn", "text": "t"})", PluginLogLevel::warning, "t"},
        {R"({"level": "warning"})", PluginLogLevel::warning, ""},
        {R"({"level": "WARN"})", PluginLogLevel::info, ""},
        {R"({"level": "error", "message": null, "text": 5})", PluginLogLevel::error, "5"},
        {R"({"time": 1})", PluginLogLevel::info, ""},
    };
    for (const auto& [json, level, message] : cases) {
        const PluginLogData log = PluginLogData::fromJson(pluginJson(json));
        EXPECT_EQ(log.level, level) << json;
        EXPECT_EQ(log.message, QString::fromLatin1(message)) << json;
    }
}

}  // namespace
}  // namespace varnek
