/*
 * Checks the step that turns the state of the sources into status rows, with no timer or provider
 * involved. A test fills a BuiltInInputs, calls builtIn() and looks rows up by id; pluginRow() is
 * tested in the same way from a plugin's state. The table covers health, detail and error of
 * single rows in Chinese and English, and the tests after it cover row order and groups, titles in
 * four languages, and the time each row carries.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <functional>

#include "plugins/plugin_catalog.h"
#include "session/source_status_rows.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using source_status_rows::BuiltInInputs;

constexpr qint64 kNoonUtc = 1'704'110'405'000;  // 2024-01-01 12:00:05 UTC

// Gives the first row with this id, or null. The pointer leads into rows, so the caller must hold
// the list in a variable for as long as it uses the result.
const SourceStatusEntry* findRow(const SourceStatusList& rows, const QString& id) {
    for (const SourceStatusEntry& row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The row of one id built from the inputs, in Chinese and English.
struct RowCase {
    const char* name;
    const char* id;
    // Changes a fresh BuiltInInputs. A case sets only what matters to it, so the defaults are part
    // of the check: "snet off" changes nothing, because that source is off by default.
    std::function<void(BuiltInInputs&)> given;
    SourceHealth health;
    const char* zh;  // detail
    const char* en;
    // Left out, it demands that the row carries no error at all.
    std::optional<QString> error = std::nullopt;
};

class SourceStatusRowsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(SourceStatusRowsTest, HealthDetailAndErrorInTwoLanguages) {
    const RowCase& c = GetParam();
    for (const TextLanguage language : {TextLanguage::zh, TextLanguage::en}) {
        // Built again for each language, so nothing carries over. Both rounds must agree on health
        // and error; only the detail may differ.
        BuiltInInputs in;
        in.language = language;
        c.given(in);
        const SourceStatusList rows = source_status_rows::builtIn(in);
        const SourceStatusEntry* row = findRow(rows, QString::fromLatin1(c.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->health, c.health);
        EXPECT_EQ(row->detail, QString::fromUtf8(language == TextLanguage::zh ? c.zh : c.en));
        EXPECT_EQ(row->error, c.error);
        // History needs successive reports, and a single build knows of none.
        EXPECT_TRUE(row->history.isEmpty());
    }
}

// A poll that last succeeded at kNoonUtc, without an error. A failing source is made by setting
// the error afterwards, which keeps the time and the count.
source_status_rows::PollStatus succeeded(int count) {
    return {kNoonUtc, std::nullopt, count};
}

// Also serves as the frame of seisjs and palert. The total and online counts differ, so a detail
// shows which it uses: knet prints 812, palert prints both. The station list itself stays empty,
// as the details go by the counts.
StationSourceFrame knetFrame(std::optional<double> lag) {
    StationSourceFrame frame;
    // The knet details print this as 21:00:05, nine hours ahead of 12:00:05 UTC, so the chart time
    // is Japan time.
    frame.at = kNoonUtc;
    frame.stationCount = 812;
    frame.onlineCount = 700;
    frame.lagSeconds = lag;
    return frame;
}

// The label becomes the row's title and, behind agg_, its id: CENC gives agg_CENC. The status is
// separate from ok: in "probe disabled" the probe is ok but has a status, and the row turns to
// error with that status as its error text, while the 12 items stay in the detail.
SourceProbe probe(const QString& kind, std::optional<QString> status, bool ok) {
    SourceProbe p;
    p.label = QStringLiteral("CENC");
    p.kind = kind;
    p.status = std::move(status);
    p.ok = ok;
    p.count = 12;
    return p;
}

const QString kCatalog = SourceProbe::kCatalogKind.toString();
const QString kAlert = SourceProbe::kAlertKind.toString();

// For the station feeds and polls, switched off gives disabled even with data or an error, nothing
// received yet gives idle, and an error gives error with the count still in the detail. The LAN
// server and DMDATA differ: a stopped server or a missing connection is already an error and not
// idle. The cloud row follows a flag with three states, where unset is idle, true is ok and false
// is error, each with an empty detail.
INSTANTIATE_TEST_SUITE_P(
    Rows, SourceStatusRowsTest,
    ::testing::Values(
        RowCase{"cloud before a fetch", "cloud-api", [](BuiltInInputs&) {}, SourceHealth::idle,
                "", ""},
        RowCase{"cloud fetched", "cloud-api",
                [](BuiltInInputs& in) { in.cloudFetchSucceeded = true; }, SourceHealth::ok, "",
                ""},
        RowCase{"cloud failed", "cloud-api",
                [](BuiltInInputs& in) { in.cloudFetchSucceeded = false; }, SourceHealth::error, "",
                ""},
        RowCase{"probe disabled", "agg_CENC",
                [](BuiltInInputs& in) { in.probes = {probe(kCatalog, "disabled", true)}; },
                SourceHealth::error, "12 条", "12 items", QStringLiteral("disabled")},
        RowCase{"probe with data", "agg_CENC",
                [](BuiltInInputs& in) { in.probes = {probe(kCatalog, std::nullopt, true)}; },
                SourceHealth::ok, "12 条", "12 items"},
        RowCase{"warning probe waiting", "agg_CENC",
                [](BuiltInInputs& in) { in.probes = {probe(kAlert, QString(), false)}; },
                SourceHealth::idle, "", ""},
        RowCase{"knet frame with lag", "knet",
                [](BuiltInInputs& in) { in.knet.frame = knetFrame(3); }, SourceHealth::ok,
                "812 站 · 图 21:00:05 · 帧龄 3s", "812 stations · chart 21:00:05 · age 3s"},
        RowCase{"knet frame without lag", "knet",
                [](BuiltInInputs& in) { in.knet.frame = knetFrame(std::nullopt); },
                SourceHealth::ok, "812 站 · 图 21:00:05", "812 stations · chart 21:00:05"},
        RowCase{"knet feed error", "knet",
                [](BuiltInInputs& in) { in.knet.error = QStringLiteral("feed_denied"); },
                SourceHealth::error, "0 站", "0 stations", QStringLiteral("feed_denied")},
        RowCase{"knet off with an error", "knet",
                [](BuiltInInputs& in) {
                    // The switch decides the health, but the error is still passed on in its own
                    // field. No frame is given, so the count is 0.
                    in.settings.showKnet = false;
                    in.knet.error = QStringLiteral("feed_denied");
                },
                SourceHealth::disabled, "0 站", "0 stations", QStringLiteral("feed_denied")},
        RowCase{"snet off", "snet", [](BuiltInInputs&) {}, SourceHealth::disabled, "已关闭",
                "Disabled"},
        RowCase{"snet on, no frame yet", "snet",
                [](BuiltInInputs& in) { in.settings.showSnet = true; }, SourceHealth::idle,
                "已启用", "Enabled"},
        RowCase{"seisjs", "seisjs",
                [](BuiltInInputs& in) {
                    // The two counts have different origins: 812 received comes from the frame, 40
                    // shown is handed in beside it.
                    in.seisjs.frame = knetFrame(std::nullopt);
                    in.seisjsShown = 40;
                },
                SourceHealth::ok, "收到 812 站 · 显示 40 站", "812 received · 40 shown"},
        RowCase{"palert", "palert", [](BuiltInInputs& in) { in.palert.frame = knetFrame(1); },
                SourceHealth::ok, "内置 812 站 · 在报 700 站", "812 built-in · 700 reporting"},
        RowCase{"kma", "kma_pews", [](BuiltInInputs&) {}, SourceHealth::idle, "0 站",
                "0 stations"},
        RowCase{"lan server stopped", "local_station", [](BuiltInInputs&) {},
                SourceHealth::error, "服务未启动", "Service not running"},
        RowCase{"lan server failed", "local_station",
                [](BuiltInInputs& in) { in.localStation.error = QStringLiteral("端口 8787–8796 均被占用"); },
                SourceHealth::error, "端口 8787–8796 均被占用", "端口 8787–8796 均被占用",
                QStringLiteral("端口 8787–8796 均被占用")},
        RowCase{"lan server live", "local_station",
                [](BuiltInInputs& in) {
                    // Running and live gives ok, and the detail is made of the server's own
                    // counters. In the case above, the error text itself is the detail,
                    // untranslated in both languages.
                    in.localStation = {.running = true, .clients = 2, .samples = 900, .live = true};
                },
                SourceHealth::ok, "2 个连接 · 900 样本", "2 connections · 900 samples"},
        RowCase{"fdsn", "fdsn", [](BuiltInInputs&) {}, SourceHealth::idle,
                "所有版本均已强制关闭，不可启用",
                "All versions are force-disabled and cannot be enabled"},
        RowCase{"nmefc before a poll", "nmefc", [](BuiltInInputs&) {}, SourceHealth::idle, "0 条",
                "0 items"},
        RowCase{"jma tsunami failing", "jma_tsunami",
                [](BuiltInInputs& in) {
                    // First a success, then an error on top: the health turns to error while the 2
                    // items of the last good poll stay in the detail.
                    in.jmaTsunami = succeeded(2);
                    in.jmaTsunami.error = QStringLiteral("network");
                },
                SourceHealth::error, "2 条", "2 items", QStringLiteral("network")},
        RowCase{"noaa off", "noaa_tsunami",
                [](BuiltInInputs& in) {
                    // The poll has data and no error, yet the switch wins. Unlike snet and hypo,
                    // whose detail becomes "Disabled", this row goes on showing its count.
                    in.settings.showNoaaTsunami = false;
                    in.noaa = succeeded(3);
                },
                SourceHealth::disabled, "3 条", "3 items"},
        RowCase{"jma xml before its first success, whatever the settings", "jma_xml_eqvol",
                [](BuiltInInputs& in) { in.settings = Settings{}; }, SourceHealth::idle, "0 条",
                "0 items"},
        RowCase{"jma xml updated", "jma_xml_eqvol",
                [](BuiltInInputs& in) { in.jmaXml = succeeded(5); }, SourceHealth::ok,
                "5 条 · 已更新", "5 items · Updated"},
        RowCase{"clock never synced", "ntp", [](BuiltInInputs&) {}, SourceHealth::idle,
                "未对时（用本机时间）", "Not synced (uses local time)"},
        RowCase{"clock synced", "ntp",
                [](BuiltInInputs& in) {
                    // The host opens the detail and the signed offset follows. The next case has
                    // no host, and the word for synced takes its place. In the case before, with
                    // no sync, no offset is printed.
                    in.timeSync = {.synced = true,
                                   .offsetMs = -12,
                                   .lastSuccessMs = kNoonUtc,
                                   .host = QStringLiteral("api.example")};
                },
                SourceHealth::ok, "api.example · 偏差 -12 ms", "api.example · offset -12 ms"},
        RowCase{"clock synced without a host", "ntp",
                [](BuiltInInputs& in) { in.timeSync = {.synced = true, .offsetMs = 3}; },
                SourceHealth::ok, "已对时 · 偏差 3 ms", "Synced · offset 3 ms"},
        RowCase{"hypo on", "hypo", [](BuiltInInputs& in) { in.trackedStations = 57; },
                SourceHealth::ok, "检知门槛自适应（按每站本底噪声判定） · 57",
                "Adaptive detection threshold (per-station background noise) · 57"},
        RowCase{"hypo off", "hypo", [](BuiltInInputs& in) { in.settings.hypoEnabled = false; },
                SourceHealth::disabled, "已关闭", "Disabled"},
        RowCase{"dmdata connected", "dmdata",
                [](BuiltInInputs& in) {
                    // The message is printed as given, so the English detail begins with Chinese
                    // text; only the counts after it are translated.
                    in.dmdata = source_status_rows::DmdataRowInputs{
                        .connected = true, .message = QStringLiteral("已连接"),
                        .validContracts = 2, .telegramCount = 31};
                },
                SourceHealth::ok, "已连接 · 契约 2 项 · 电文 31 条",
                "已连接 · 2 contracts · 31 telegrams"},
        RowCase{"dmdata with a contract error", "dmdata",
                [](BuiltInInputs& in) {
                    // Connected, but with an error and no valid contract: the row is idle, between
                    // the ok of the case above and the error of the unconnected one below. The
                    // error goes into its own field and not into the detail. In the last case
                    // there is no message either, so the detail starts with its separator.
                    in.dmdata = source_status_rows::DmdataRowInputs{
                        .connected = true, .message = QStringLiteral("已连接"),
                        .lastError = QStringLiteral("contract")};
                },
                SourceHealth::idle, "已连接 · 契约 0 项 · 电文 0 条",
                "已连接 · 0 contracts · 0 telegrams", QStringLiteral("contract")},
        RowCase{"dmdata not connected", "dmdata",
                [](BuiltInInputs& in) { in.dmdata = source_status_rows::DmdataRowInputs{}; },
                SourceHealth::error, " · 契约 0 项 · 电文 0 条", " · 0 contracts · 0 telegrams"}),
    [](const ::testing::TestParamInfo<RowCase>& tested) {
        // GoogleTest wants names of letters, digits and underscores, each used once, so two cases
        // must not differ in punctuation alone. "knet off with an error" becomes
        // knet_off_with_an_error.
        std::string name = tested.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(SourceStatusRowOrder, FifteenFixedRowsWithDmdataAndProbesInTheirPlaces) {
    BuiltInInputs in;
    in.serviceHost = QStringLiteral("api.varnek.app");
    in.noaaTitle = QStringLiteral("NOAA title");
    // One probe is enough to show where probe rows go: behind the cloud row, and behind DMDATA's
    // once there is one, but ahead of the station rows.
    in.probes = {probe(kCatalog, std::nullopt, true)};
    QStringList ids;
    for (const SourceStatusEntry& row : source_status_rows::builtIn(in)) {
        ids << row.id;
    }
    // Thirteen ids, which together with cloud-api and dmdata make the fifteen fixed rows; probe
    // rows come on top of these.
    const QStringList fixed{
        "knet",  "local_station", "snet",         "seisjs",        "palert", "kma_pews", "fdsn",
        "nmefc", "jma_tsunami",   "noaa_tsunami", "jma_xml_eqvol", "ntp",    "hypo"};
    EXPECT_EQ(ids, QStringList({"cloud-api", "agg_CENC"}) + fixed) << "no DMDATA row unbound";

    // A default value is enough to bring the row in: its presence decides, not its contents.
    // Without it the row is absent, not disabled.
    in.dmdata = source_status_rows::DmdataRowInputs{};
    const SourceStatusList rows = source_status_rows::builtIn(in);
    ids.clear();
    QStringList groups;
    for (const SourceStatusEntry& row : rows) {
        ids << row.id;
        groups << row.group;
    }
    EXPECT_EQ(ids, QStringList({"cloud-api", "dmdata", "agg_CENC"}) + fixed);
    // One group for each of the sixteen ids above. Rows are not sorted by group: 预警 stands second,
    // for dmdata, and again fourteenth, for jma_xml_eqvol, so a group need not form one block.
    EXPECT_EQ(groups,
              QStringList({"服务", "预警", "地震列表", "测站", "测站", "测站", "测站", "测站",
                           "测站", "测站", "海啸", "海啸", "海啸", "预警", "其它", "其它"}));
    // The cloud and NOAA titles are handed in with the inputs, and the probe's title is its label.
    // The Chinese K-NET title below shows which language applies when none is set.
    EXPECT_EQ(rows[0].title, QStringLiteral("api.varnek.app"));
    EXPECT_EQ(rows[1].title, QStringLiteral("DMDATA.JP"));
    EXPECT_EQ(rows[2].title, QStringLiteral("CENC"));
    EXPECT_EQ(findRow(rows, "noaa_tsunami")->title, QStringLiteral("NOAA title"));
    EXPECT_EQ(findRow(rows, "knet")->title, QStringLiteral("K-NET（NIED 实时震度）"));
}

TEST(SourceStatusRowTitles, FollowTheLanguage) {
    struct Case {
        TextLanguage language;
        const char* local;
        const char* ntp;
    };
    // Japanese and Korean are checked here, through titles only. The inputs hold nothing but the
    // language, so these titles need no data from their sources.
    for (const Case& c :
         {Case{TextLanguage::zh, "本地测站（手机 / iPad 局域网）", "时间同步（NTP）"},
          Case{TextLanguage::en, "Local stations (phone / iPad LAN)", "Time sync (NTP)"},
          Case{TextLanguage::ja, "ローカル観測点（スマホ / iPad 局域网）", "時刻同期（NTP）"},
          Case{TextLanguage::ko, "로컬 관측소 (폰 / iPad LAN)", "시간 동기화(NTP)"}}) {
        BuiltInInputs in;
        in.language = c.language;
        const SourceStatusList rows = source_status_rows::builtIn(in);
        EXPECT_EQ(findRow(rows, "local_station")->title, QString::fromUtf8(c.local));
        EXPECT_EQ(findRow(rows, "ntp")->title, QString::fromUtf8(c.ntp));
    }
}

TEST(SourceStatusRowTimes, EachRowCarriesItsSourcesTime) {
    BuiltInInputs in;
    in.knet.frame = knetFrame(std::nullopt);
    in.jmaXml = succeeded(1);
    // One and two seconds before the time of the frame and the poll, so a row that took another
    // source's time would show.
    in.localStation.lastPacketAt = kNoonUtc - 1'000;
    in.timeSync.lastSuccessMs = kNoonUtc - 2'000;
    const SourceStatusList rows = source_status_rows::builtIn(in);
    // Gives a row's time in milliseconds, or nothing when the row has none. The id must be one
    // that rows contains.
    const auto at = [&rows](const char* id) -> std::optional<qint64> {
        const std::optional<QDateTime>& time = findRow(rows, id)->updatedAt;
        return time ? std::optional(time->toMSecsSinceEpoch()) : std::nullopt;
    };
    EXPECT_EQ(at("knet"), kNoonUtc);
    EXPECT_EQ(at("jma_xml_eqvol"), kNoonUtc);
    EXPECT_EQ(at("local_station"), kNoonUtc - 1'000);
    EXPECT_EQ(at("ntp"), kNoonUtc - 2'000);
    // No frame was given for snet, so it has no time; fdsn and hypo have none with these inputs
    // either.
    EXPECT_EQ(at("snet"), std::nullopt);
    EXPECT_EQ(at("fdsn"), std::nullopt);
    EXPECT_EQ(at("hypo"), std::nullopt);
}

TEST(PluginStatusRow, HealthMapsAndAStatelessPluginIsDisabled) {
    PluginCatalog catalog;
    // The catalog holds no state for p1. What stateOf() gives for such an id must read as disabled
    // with an empty detail.
    const SourceStatusEntry stateless =
        source_status_rows::pluginRow(QStringLiteral("p1"), QStringLiteral("My feed"),
                                      catalog.stateOf(QStringLiteral("p1")), TextLanguage::zh);
    EXPECT_EQ(stateless.id, QStringLiteral("plugin:p1"));
    EXPECT_EQ(stateless.title, QStringLiteral("插件 · My feed"));
    EXPECT_EQ(stateless.group, QStringLiteral("插件"));
    EXPECT_EQ(stateless.health, SourceHealth::disabled);
    EXPECT_TRUE(stateless.detail.isEmpty());

    struct Case {
        PluginHealth plugin;
        SourceHealth row;
    };
    // Five plugin states map to four row states: starting has no counterpart of its own and joins
    // idle.
    for (const Case& c :
         {Case{PluginHealth::ok, SourceHealth::ok}, Case{PluginHealth::error, SourceHealth::error},
          Case{PluginHealth::starting, SourceHealth::idle},
          Case{PluginHealth::idle, SourceHealth::idle},
          Case{PluginHealth::disabled, SourceHealth::disabled}}) {
        PluginState state;
        state.health = c.plugin;
        // Message, error and time pass through unchanged, whatever the health, so a disabled
        // plugin keeps them too. Only the title's prefix follows the language: the row is English
        // and its message stays Chinese.
        state.message = QStringLiteral("最近一次拉取失败");
        state.lastError = QStringLiteral("timeout");
        state.lastUpdate = QDateTime::fromMSecsSinceEpoch(kNoonUtc, QTimeZone::utc());
        const SourceStatusEntry row = source_status_rows::pluginRow(
            QStringLiteral("p1"), QStringLiteral("My feed"), state, TextLanguage::en);
        EXPECT_EQ(row.health, c.row);
        EXPECT_EQ(row.title, QStringLiteral("Plugins · My feed"));
        EXPECT_EQ(row.detail, state.message);
        EXPECT_EQ(row.error, state.lastError);
        EXPECT_EQ(row.updatedAt, state.lastUpdate);
    }
}

}  // namespace
}  // namespace varnek
