/*
 * Follows the source status list over time, as the home screen reports it on its status timer.
 * Each tick of the virtual clock brings the rows up to date: known ids are refreshed, new ones are
 * appended, and the reports are counted into a history by the minute. The tests change the inputs
 * between ticks (the DMDATA arbiter, the wall clock, the language) and read the rows back from the
 * provider. A change shows only after the next tick.
 */
#include <gtest/gtest.h>

#include "alert_fixture.h"
#include "l10n/app_locale.h"
#include "state/plugin_providers.h"
#include "state/source_status_provider.h"
#include "state/sources/dmdata_controller.h"

namespace varnek {
namespace {

constexpr qint64 kMinuteMs = 60'000;

class SourceStatusReportTest : public testing::AlertFixture {
protected:
    // The locale is a global and outlives the fixture. The language test switches it to English,
    // so Chinese is put back here, even when a test stops early at a failed ASSERT.
    ~SourceStatusReportTest() override {
        gCurrentAppLocale = AppLocale{QStringLiteral("zh"), {}, {}};
    }

    const SourceStatusList& rows() { return *scope.watch(sourceStatusProvider); }
    // Points into the provider's current list, or is null for an unknown id. Fetch it again after
    // each tick() instead of keeping it, since a report may change the list.
    const SourceStatusEntry* row(const QString& id) {
        for (const SourceStatusEntry& entry : rows()) {
            if (entry.id == id) {
                return &entry;
            }
        }
        return nullptr;
    }
    QStringList ids() {
        QStringList all;
        for (const SourceStatusEntry& entry : rows()) {
            all << entry.id;
        }
        return all;
    }
    void tick() { clock.advance(HomeScreenState::kStatusMs); }
    qint64 minute() const { return sourceStatusMinute(clock.nowMs()); }
    DmdataArbiter& arbiter() { return scope.read(dmdataControllerProvider).arbiter(); }
};

TEST_F(SourceStatusReportTest, TheTimerReportsEveryRowAndDmdataOnlyWhileEnabledAndBound) {
    start();
    EXPECT_TRUE(rows().isEmpty()) << "the first report comes with the first tick";
    tick();
    QStringList unbound = ids();
    // Rows with the agg_ prefix come from probes, so their number depends on the probe list; they
    // are left out of the count of 14.
    unbound.removeIf([](const QString& id) { return id.startsWith(QLatin1String("agg_")); });
    EXPECT_EQ(unbound.size(), 14) << unbound.join(u',').toStdString();
    EXPECT_FALSE(unbound.contains(QStringLiteral("dmdata")));

    takeOverByDmdata();
    tick();
    ASSERT_NE(row(QStringLiteral("dmdata")), nullptr);
    EXPECT_EQ(ids().last(), QStringLiteral("dmdata")) << "a new row goes to the end";
    EXPECT_EQ(row(QStringLiteral("dmdata"))->health, SourceHealth::error) << "not connected";
    arbiter().connected = true;
    tick();
    EXPECT_EQ(row(QStringLiteral("dmdata"))->health, SourceHealth::ok);

    arbiter().bound = false;
    // A copy and not a pointer, so that the history after the tick is compared with the one from
    // before it.
    const SourceStatusEntry last = *row(QStringLiteral("dmdata"));
    tick();
    const SourceStatusEntry* kept = row(QStringLiteral("dmdata"));
    ASSERT_NE(kept, nullptr) << "a row once reported stays";
    EXPECT_EQ(kept->health, SourceHealth::ok);
    EXPECT_EQ(kept->history, last.history) << "its history stops growing";
}

TEST_F(SourceStatusReportTest, AMinuteCountsItsReportsAndOldSamplesGo) {
    // The first tick falls on the start of a minute.
    clock.setWallMs((clock.nowMs() / kMinuteMs + 1) * kMinuteMs - HomeScreenState::kStatusMs);
    start();
    // Thirty reports a minute means a tick every 2 s. The clock starts 2 s before minute M, so the
    // ticks fall at M:00, M:02 and so on up to M:58, which makes 30, and the clock stops at M:58,
    // still inside that minute.
    clock.advance(kMinuteMs);
    const qint64 first = minute();
    const SourceStatusSample full{first, 30, 0};
    ASSERT_FALSE(row(QStringLiteral("hypo"))->history.isEmpty());
    EXPECT_EQ(row(QStringLiteral("hypo"))->history, QList<SourceStatusSample>{full})
        << "30 ok reports";
    EXPECT_EQ(row(QStringLiteral("fdsn"))->history, QList<SourceStatusSample>({{first, 0, 0}}))
        << "an idle-only minute still has its sample";

    // The wall clock jumps; the next report keeps only the last 60 minutes.
    clock.setWallMs(clock.nowMs() + 58 * kMinuteMs);
    // The jump led to 58 min 58 s after the start of the first minute, and this tick reaches
    // 59:00, so the first sample is just inside the window. Moving the wall clock fires no reports
    // by itself, and the skipped minutes leave no samples.
    tick();
    ASSERT_EQ(minute(), first + 59);
    EXPECT_EQ(row(QStringLiteral("hypo"))->history.front(), full) << "59 minutes old: kept";
    clock.setWallMs(clock.nowMs() + kMinuteMs);
    // Now at 60:02 the first sample is 60 minutes old and goes. One report in each of the last two
    // minutes remains.
    tick();
    EXPECT_EQ(row(QStringLiteral("hypo"))->history,
              QList<SourceStatusSample>({{first + 59, 1, 0}, {first + 60, 1, 0}}));
}

TEST_F(SourceStatusReportTest, RowsFollowTheInterfaceLanguageAndPluginsGetOneRowEach) {
    PluginCatalog catalog;
    const auto installed = [](const char* id, const char* name) {
        InstalledPlugin plugin;
        plugin.manifest.id = QString::fromLatin1(id);
        plugin.manifest.name = QString::fromLatin1(name);
        return plugin;
    };
    // Only "quakes" gets a state below. "silent" is installed without one and must still have a
    // row, shown as disabled.
    catalog.plugins = {installed("quakes", "Quake feed"), installed("silent", "Silent")};
    PluginState running;
    running.id = QStringLiteral("quakes");
    running.enabled = true;
    running.health = PluginHealth::ok;
    running.message = QStringLiteral("正常");
    catalog.states.insert(running.id, running);
    scope.read(pluginCatalogProvider).setState(catalog);
    start();
    tick();
    ASSERT_NE(row(QStringLiteral("plugin:quakes")), nullptr);
    EXPECT_EQ(row(QStringLiteral("plugin:quakes"))->health, SourceHealth::ok);
    EXPECT_EQ(row(QStringLiteral("plugin:quakes"))->title, QStringLiteral("插件 · Quake feed"));
    EXPECT_EQ(row(QStringLiteral("plugin:silent"))->health, SourceHealth::disabled);
    EXPECT_EQ(row(QStringLiteral("knet"))->title, QStringLiteral("K-NET（NIED 实时震度）"));

    gCurrentAppLocale = AppLocale{QStringLiteral("en"), {}, {}};
    // Titles are made again with each report, so rows that already exist change language at the
    // next tick.
    tick();
    EXPECT_EQ(row(QStringLiteral("knet"))->title,
              QStringLiteral("K-NET (NIED realtime intensity)"));
    EXPECT_EQ(row(QStringLiteral("noaa_tsunami"))->title,
              QStringLiteral("NOAA Tsunami Warning Centers (NTWC / PTWC)"));
    EXPECT_EQ(row(QStringLiteral("plugin:quakes"))->title, QStringLiteral("Plugins · Quake feed"));
}

}  // namespace
}  // namespace varnek
