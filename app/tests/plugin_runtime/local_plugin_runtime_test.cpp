/*
 * Runs the plugin runtime end to end over a plugin folder on disk: polling, failures, consent,
 * export, install and the cloud switch. The tests write plugin folders, start the runtime, switch
 * plugins on and then read the snapshot, the states and the reported events. Taking the events
 * also empties the record, so each expectation covers only what happened since the last take.
 * Calls are awaited with settle, while work that a clock step or a restart sets off is awaited
 * with eventually.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "plugin_runtime/runtime_fixture.h"
#include "plugins/package/plugin_package.h"
#include "plugins/state/plugin_store_file.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using Kind = PluginRuntimeEventKind;
using testing::eventually;
using testing::settle;

// The interval needs an arg call of its own because it is a number. That call fills the lowest
// marker still left, which is %4 only as long as none of the three texts brings in a percent sign
// followed by a digit.
QByteArray fileManifest(const char* id, const char* permissions = "{}",
                        const char* file = "data.json", int interval = 1) {
    return QStringLiteral(R"({"schema": 1, "id": "%1", "name": "Name %1", "version": "1",)"
                          R"( "capabilities": ["events", "cards", "metrics"],)"
                          R"( "permissions": %2,)"
                          R"( "transport": {"type": "file", "file": "%3", "intervalSeconds": %4}})")
        .arg(QString::fromLatin1(id), QString::fromLatin1(permissions), QString::fromLatin1(file))
        .arg(interval)
        .toUtf8();
}

// Keeps the snapshot's order. The ids come out prefixed with the plugin's own, as in "quakes:e1",
// so equal event ids of two plugins stay apart.
QStringList eventIds(const PluginSnapshot& snapshot) {
    QStringList ids;
    for (const auto& event : snapshot.events) {
        ids.append(event.id);
    }
    return ids;
}

class LocalPluginRuntimeTest : public testing::RuntimeFixture {};

TEST_F(LocalPluginRuntimeTest, AFilePluginDeliversIntoTheSnapshotAndPollsNoFasterThanFiveSeconds) {
    writePlugin(
        QStringLiteral("quakes"), fileManifest("quakes"),
        R"({"events": [{"id": "e1", "magnitude": 5}], "cards": [{"id": "c", "priority": 1}]})");
    settle(runtime().start());
    EXPECT_EQ(takeEvents(), std::vector{Kind::discovered});
    EXPECT_TRUE(runtime().started());
    ASSERT_EQ(runtime().plugins().size(), 1);
    EXPECT_EQ(state(QStringLiteral("quakes")).health, PluginHealth::disabled);

    enable(QStringLiteral("quakes"));
    EXPECT_EQ(takeEvents(), (std::vector{Kind::data, Kind::toggled}))
        << "the first poll is part of switching on";
    const PluginState on = state(QStringLiteral("quakes"));
    EXPECT_EQ(on.health, PluginHealth::ok);
    // The count covers all kinds of items: one event and one card make 2.
    EXPECT_EQ(on.message, QStringLiteral("2 条数据"));
    EXPECT_EQ(on.fetchCount, 1);
    EXPECT_EQ(eventIds(runtime().snapshot()), QStringList{"quakes:e1"});
    EXPECT_EQ(runtime().snapshot().events[0].pluginName, QStringLiteral("Name quakes"));
    EXPECT_FALSE(runtime().snapshot().events[0].alert);
    EXPECT_EQ(runtime().snapshot().cards.size(), 1);

    // The new file has another event and no card, so the snapshot shows whether a poll replaced
    // the old items or added to them.
    writeFile(QStringLiteral("quakes/data.json"), R"({"events": [{"id": "e2"}]})");
    // Time moves only by these steps, so 4999 ms and then 1 ms more test the exact edge at 5000
    // ms. The poll it sets off finishes later, hence the wait below.
    m_clock.advance(4999);
    EXPECT_EQ(state(QStringLiteral("quakes")).fetchCount, 1) << "an interval of 1 s polls at 5 s";
    m_clock.advance(1);
    ASSERT_TRUE(eventually([&] { return state(QStringLiteral("quakes")).fetchCount == 2; }));
    EXPECT_EQ(eventIds(runtime().snapshot()), QStringList{"quakes:e2"});

    // The store keeps the switch across runs; the next run starts it as idle, then polls.
    ASSERT_TRUE(eventually([&] {
        // The state file is written after the state changes in memory. The next runtime reads its
        // counts from that file, so it must hold 2 before the old runtime is replaced. A missing
        // entry falls back to an empty state and the wait goes on.
        return PluginStoreData::decode(readFile(QStringLiteral("plugins_state.json")))
                   .states.valueAt(QStringLiteral("quakes"))
                   .value_or(PluginState{})
                   .fetchCount == 2;
    }));
    makeRuntime();
    takeEvents();
    settle(runtime().start());
    // The count goes on from the stored 2, so the first poll of the new run makes it 3. Nobody
    // enables the plugin again.
    ASSERT_TRUE(eventually([&] { return state(QStringLiteral("quakes")).fetchCount == 3; }));
    EXPECT_TRUE(state(QStringLiteral("quakes")).enabled);

    // Switching off takes the plugin's items out of the snapshot as well, unlike a failed poll,
    // which leaves them there.
    settle(runtime().setEnabled(QStringLiteral("quakes"), false));
    EXPECT_EQ(state(QStringLiteral("quakes")).health, PluginHealth::disabled);
    EXPECT_EQ(state(QStringLiteral("quakes")).message, QStringLiteral("已停用"));
    EXPECT_EQ(runtime().snapshot().totalItems(), 0);
}

TEST_F(LocalPluginRuntimeTest, AFailingPluginKeepsWhatItPublishedAndCostsNoOtherPlugin) {
    writePlugin(QStringLiteral("good"), fileManifest("good"), R"({"events": [{"id": "g"}]})");
    writePlugin(QStringLiteral("bad"), fileManifest("bad"), R"({"events": [{"id": "b"}]})");
    settle(runtime().start());
    enable(QStringLiteral("good"));
    enable(QStringLiteral("bad"));
    takeEvents();

    // Each error is compared as a prefix, since the parser's message goes on with its own details.
    // The bytes ff fe can begin no UTF-8 sequence, and the middle row is one byte over the limit.
    const struct {
        QByteArray data;
        QString error;
    } failures[] = {
        {"{not json", QStringLiteral("报文无法解析：")},
        {QByteArray(kMaxPluginPayloadBytes + 1, ' '), QStringLiteral("数据文件超过 1 MB 上限")},
        {"\xff\xfe", QStringLiteral("数据文件不是有效的 UTF-8")},
    };
    qint64 errors = 0;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.error.toStdString());
        writeFile(QStringLiteral("bad/data.json"), failure.data);
        settle(runtime().refresh(QStringLiteral("bad")));
        const PluginState bad = state(QStringLiteral("bad"));
        EXPECT_EQ(bad.health, PluginHealth::error);
        EXPECT_TRUE(bad.lastError.value_or(QString()).startsWith(failure.error))
            << bad.lastError.value_or(QString()).toStdString();
        EXPECT_EQ(bad.message, QStringLiteral("最近一次拉取失败"));
        // No poll succeeds between the rows, and the count climbs 1, 2, 3 with them.
        EXPECT_EQ(bad.errorCount, ++errors);
        EXPECT_EQ(eventIds(runtime().snapshot()), (QStringList{"good:g", "bad:b"}))
            << "what the failing plugin published stays";
    }
    EXPECT_EQ(state(QStringLiteral("good")).health, PluginHealth::ok);

    // A data file that leads out of the plugin's folder through a link is not read.
    writeFile(QStringLiteral("secret.json"), R"({"events": [{"id": "stolen"}]})");
    // The real file has to go first, because QFile::link does not overwrite an existing one. The
    // target lies in the plugins root, one level above the plugin's own folder, and holds a valid
    // event, so a link that was followed would show up as "bad:stolen".
    QFile::remove(inRoot(QStringLiteral("bad/data.json")));
    ASSERT_TRUE(QFile::link(inRoot(QStringLiteral("secret.json")),
                            inRoot(QStringLiteral("bad/data.json"))));
    settle(runtime().refresh(QStringLiteral("bad")));
    EXPECT_EQ(state(QStringLiteral("bad")).lastError, QStringLiteral("transport.file 路径不安全"));
    EXPECT_FALSE(eventIds(runtime().snapshot()).contains(QStringLiteral("bad:stolen")));
}

TEST_F(LocalPluginRuntimeTest, AlertsAndProgramsActOnlyWithTheUsersConsent) {
    // Two kinds of consent are compared: without it a plugin with alerts still publishes, only
    // unmarked, while one that runs a program does not start at all.
    writePlugin(QStringLiteral("alerting"), fileManifest("alerting", R"({"alerts": true})"),
                R"({"events": [{"id": "e"}]})");
    writePlugin(QStringLiteral("runner"),
                R"({"schema": 1, "id": "runner", "name": "Runner", "version": "1",
                    "capabilities": ["events"], "permissions": {"process": true},
                    "transport": {"type": "process", "command": "./run"}})");
    // No "run" file is written, so starting the program would fail too. The exact error text below
    // shows that the plugin was stopped earlier, for lack of consent.
    settle(runtime().start());
    enable(QStringLiteral("alerting"));
    enable(QStringLiteral("runner"));

    EXPECT_TRUE(runtime().needsConsent(QStringLiteral("alerting")));
    ASSERT_EQ(runtime().snapshot().events.size(), 1);
    EXPECT_FALSE(runtime().snapshot().events[0].alert) << "published, but not as an alert";
    const PluginState runner = state(QStringLiteral("runner"));
    EXPECT_EQ(runner.health, PluginHealth::error);
    EXPECT_EQ(runner.lastError, QStringLiteral("需要在插件页允许后才能运行"));

    // No data file changes here; the same event becomes an alert through the grant alone.
    settle(runtime().grantConsent(QStringLiteral("alerting")));
    EXPECT_FALSE(runtime().needsConsent(QStringLiteral("alerting")));
    ASSERT_EQ(runtime().snapshot().events.size(), 1);
    EXPECT_TRUE(runtime().snapshot().events[0].alert);
    EXPECT_TRUE(QFileInfo::exists(inRoot(QStringLiteral("plugins_consent.json"))));

    // The consent outlives the run; a package that changes what it asks for needs it again.
    makeRuntime();
    settle(runtime().start());
    EXPECT_FALSE(runtime().needsConsent(QStringLiteral("alerting")));
    // A host needs no consent by itself, but adding one changes what was agreed to, so the stored
    // grant no longer fits.
    writePlugin(QStringLiteral("alerting"),
                fileManifest("alerting", R"({"alerts": true, "hosts": ["x.example"]})"));
    settle(runtime().reload());
    EXPECT_TRUE(runtime().needsConsent(QStringLiteral("alerting")));
    // The event comes back with a poll after the reload, so it is awaited before its alert mark is
    // read.
    ASSERT_TRUE(eventually([&] { return runtime().snapshot().events.size() == 1; }));
    EXPECT_FALSE(runtime().snapshot().events[0].alert);
}

TEST_F(LocalPluginRuntimeTest, AHandMadeFolderOutlivesExportAndRescan) {
    writePlugin(QStringLiteral("mine"), fileManifest("mine"), R"({"events": []})");
    // Stands for the user's own files in the folder: extracting a package over it would lose this
    // one.
    writeFile(QStringLiteral("mine/.git/HEAD"), "ref: refs/heads/main\n");
    settle(runtime().start());

    // The exported package lands beside the folder it was made from, so the scans that follow meet
    // the same id twice. The folder has to win and must still not count as extracted from a
    // package.
    const QString exported = settle(runtime().exportPackage(QStringLiteral("mine")));
    EXPECT_EQ(exported, inRoot(QStringLiteral("mine.vke")));
    settle(runtime().discover());
    settle(runtime().reload());
    EXPECT_EQ(readFile(QStringLiteral("mine/.git/HEAD")), "ref: refs/heads/main\n");
    ASSERT_EQ(runtime().plugins().size(), 1);
    EXPECT_FALSE(runtime().plugins()[0].fromPackage);
}

TEST_F(LocalPluginRuntimeTest, InstallsUninstallsAndRefusesUnknownIds) {
    writePlugin(QStringLiteral("pk"), fileManifest("pk"), R"({"events": [{"id": "e"}]})");
    const QString package = m_dir.filePath(QStringLiteral("pk.vke"));
    {
        // The block closes the file, and so flushes it, before the package is installed from it.
        QFile out(package);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PluginPackage::packDirectory(inRoot(QStringLiteral("pk")), m_clock));
    }
    // The folder served only to build the package. With it gone, the plugin's files can come only
    // from the install.
    ASSERT_TRUE(QDir(inRoot(QStringLiteral("pk"))).removeRecursively());
    settle(runtime().start());
    takeEvents();

    const InstalledPlugin installed = settle(runtime().installPackage(package, std::nullopt));
    EXPECT_EQ(installed.manifest.id, QStringLiteral("pk"));
    // Installing also switches the plugin on: the first poll delivers, then the switch is
    // reported, and the install comes last. No enable call is needed.
    EXPECT_EQ(takeEvents(), (std::vector{Kind::data, Kind::toggled, Kind::installed}));
    EXPECT_TRUE(QFileInfo::exists(inRoot(QStringLiteral("pk.vke"))));
    EXPECT_EQ(runtime().snapshot().events.size(), 1);

    // The package has to go along with the folder, or the next scan would extract it and bring the
    // plugin back.
    settle(runtime().uninstall(QStringLiteral("pk")));
    EXPECT_EQ(takeEvents(), std::vector{Kind::removed});
    EXPECT_FALSE(QFileInfo::exists(inRoot(QStringLiteral("pk"))));
    EXPECT_FALSE(QFileInfo::exists(inRoot(QStringLiteral("pk.vke"))));
    EXPECT_EQ(runtime().snapshot().totalItems(), 0);
    EXPECT_FALSE(runtime().states().contains(QStringLiteral("pk")));

    // Turns the exception of an awaited task into its text. A call that goes through yields a
    // marker instead, so the comparison fails with a readable value.
    const auto refusal = [](QCoro::Task<void> task) {
        try {
            settle(std::move(task));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("<accepted>");
    };
    EXPECT_EQ(refusal(runtime().uninstall(QStringLiteral("ghost"))),
              QStringLiteral("插件不存在：ghost"));
    EXPECT_EQ(refusal(runtime().setEnabled(QStringLiteral("ghost"), true)),
              QStringLiteral("插件不存在：ghost"));
    // Refused calls report nothing to listeners, not even a toggle.
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(LocalPluginRuntimeTest, CloudSwitchStopsEveryWorkerAndStartsThemAgain) {
    writePlugin(QStringLiteral("pk"), fileManifest("pk"), R"({"events": [{"id": "e"}]})");
    settle(runtime().start());
    enable(QStringLiteral("pk"));
    takeEvents();

    settle(runtime().setCloudEnabled(false));
    // Repeating the value already set must change nothing, so the two calls give a single report.
    settle(runtime().setCloudEnabled(false));
    EXPECT_EQ(takeEvents(), std::vector{Kind::reloaded}) << "once";
    EXPECT_EQ(runtime().snapshot().totalItems(), 0);
    // A minute holds twelve of the 5 s intervals, so a worker left running would have raised the
    // count above the 1 from enabling.
    m_clock.advance(60'000);
    EXPECT_EQ(state(QStringLiteral("pk")).fetchCount, 1) << "no worker runs";

    settle(runtime().setCloudEnabled(true));
    // Only the discovery is asked for, since the restarted worker's poll may finish later; its
    // event is awaited below.
    EXPECT_THAT(takeEvents(), ::testing::Contains(Kind::discovered));
    ASSERT_TRUE(eventually([&] { return runtime().snapshot().events.size() == 1; }));
}

}  // namespace
}  // namespace varnek
