/*
 * Checks the plugin store from its JSON text up to its file on disk. The first tests work on
 * values in memory: encoding and tolerant decoding of a PluginStoreData, then the values derived
 * from states, manifests, catalogs and snapshots. The PluginStoreFileTest cases read and write a
 * real file in a temporary directory, passing each asynchronous task to settle to get its result.
 * Their stores differ only in fetchCount, so comparing the file with a store's encoding tells
 * which write is on disk.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <vector>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "plugins/plugin_catalog.h"
#include "plugins/plugin_json.h"
#include "plugins/plugin_snapshot.h"
#include "plugins/state/plugin_store_data.h"
#include "plugins/state/plugin_store_file.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using Json = nlohmann::ordered_json;
using testing::pluginJson;
using testing::settle;

// An id that is not in the store gives a default PluginState, so checking only fields at their
// defaults can't tell a missing entry from a stored one.
PluginState stateOf(const PluginStoreData& store, const char* id) {
    return store.states.valueAt(QString::fromLatin1(id)).value_or(PluginState{});
}

TEST(PluginStore, WritesTheFileByteForByte) {
    PluginStoreData store;
    PluginState quake;
    quake.id = QStringLiteral("quake-feed");
    quake.enabled = true;
    // Health and message are left out of the expected text below. After a round trip the health is
    // derived again from the switch, so ok comes back as idle.
    quake.health = PluginHealth::ok;
    // The text carries no zone suffix, so the equality after decoding holds only if the reader
    // takes it as local time too.
    quake.lastUpdate = QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30, 123));  // local time
    quake.fetchCount = 12;
    quake.message = QStringLiteral("not stored");
    PluginState off;
    off.id = QStringLiteral("off");
    off.lastError = QStringLiteral("超时 \"5 s\"");
    off.errorCount = 2;
    // Sorted keys would put "off" first. The expected text and the comparison of the order lists
    // hold the store to insertion order.
    store.states.insert(quake.id, quake);
    store.states.insert(off.id, off);
    store.configs.insert(QStringLiteral("quake-feed"),
                         pluginJson(R"({"apiKey": "k", "minMag": 2.5, "on": true, "none": {}})"));
    EXPECT_EQ(store.encode(), QByteArray(R"({
  "version": 1,
  "states": {
    "quake-feed": {
      "enabled": true,
      "lastUpdate": "2025-03-01T08:15:30.123",
      "lastError": null,
      "fetchCount": 12,
      "errorCount": 0
    },
    "off": {
      "enabled": false,
      "lastUpdate": null,
      "lastError": "超时 \"5 s\"",
      "fetchCount": 0,
      "errorCount": 2
    }
  },
  "configs": {
    "quake-feed": {
      "apiKey": "k",
      "minMag": 2.5,
      "on": true,
      "none": {}
    }
  }
})"));
    // Empty sections are still written, each as {} on its own line, and the version is always
    // there.
    EXPECT_EQ(PluginStoreData{}.encode(), R"({
  "version": 1,
  "states": {},
  "configs": {}
})");
    const PluginStoreData read = PluginStoreData::decode(store.encode());
    EXPECT_EQ(stateOf(read, "quake-feed").lastUpdate, quake.lastUpdate);
    EXPECT_EQ(stateOf(read, "quake-feed").health, PluginHealth::idle);
    EXPECT_EQ(stateOf(read, "off").lastError, off.lastError);
    EXPECT_EQ(read.states.order, store.states.order);
    EXPECT_EQ(read.configs, store.configs);
}

TEST(PluginStore, ReadsWhatItCanAndNeverFails) {
    // The input has no version, and decoding doesn't need one. Each entry is damaged in its own
    // way, so one bad field or entry must not affect its neighbours.
    const PluginStoreData store = PluginStoreData::decode(R"({
      "states": {
        "a": {"enabled": "true", "fetchCount": "7", "errorCount": 6.6},
        "b": {"enabled": true, "lastError": 5, "fetchCount": 1e300, "lastUpdate": "yesterday"},
        "c": {"enabled": true, "lastUpdate": "2025-03-01T08:15:30.123456"},
        "d": 5
      },
      "configs": {"a": {"k": 1}, "b": [1], "c": null}
    })");
    EXPECT_FALSE(stateOf(store, "a").enabled) << "only JSON true switches on";
    EXPECT_EQ(stateOf(store, "a").health, PluginHealth::disabled);
    // Counters also accept decimal text, and fractions are rounded: "7" gives 7 and 6.6 gives 7.
    EXPECT_EQ(stateOf(store, "a").fetchCount, 7);
    EXPECT_EQ(stateOf(store, "a").errorCount, 7);
    // A lastError that is no text costs only itself, not every plugin's switch.
    EXPECT_TRUE(stateOf(store, "b").enabled);
    EXPECT_EQ(stateOf(store, "b").health, PluginHealth::idle);
    EXPECT_EQ(stateOf(store, "b").lastError, std::nullopt);
    EXPECT_EQ(stateOf(store, "b").fetchCount, 0) << "a counter beyond 64 bits is unreadable";
    // A time that can't be parsed becomes no time, and the rest of the state is kept.
    EXPECT_EQ(stateOf(store, "b").lastUpdate, std::nullopt);
    // Digits beyond milliseconds are dropped: .123456 reads as .123.
    EXPECT_EQ(stateOf(store, "c").lastUpdate, QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30, 123)));
    // A state that is no object still makes an entry under its key, with the switch off.
    EXPECT_EQ(stateOf(store, "d").id, QStringLiteral("d"));
    EXPECT_FALSE(stateOf(store, "d").enabled);
    EXPECT_EQ(store.configs.valueAt(QStringLiteral("a")), pluginJson(R"({"k": 1})"));
    // A configuration that is a list or null keeps its key but becomes an empty object.
    EXPECT_EQ(store.configs.valueAt(QStringLiteral("b")), Json::object());
    EXPECT_EQ(store.configs.valueAt(QStringLiteral("c")), Json::object());

    // Empty and blank text, a wrong top-level type, truncated JSON, an invalid UTF-8 byte and
    // sections of the wrong type all give the default store. An exception from decode would fail
    // the test.
    for (const char* empty : {"", " \n\t ", "null", "[1, 2]", "{\"states\": ", "\xff",
                              R"({"states": [1], "configs": "x"})"}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(PluginStoreData::decode(empty), PluginStoreData{});
    }
}

TEST(PluginStore, CopyWithChangesOnlyWhatItNames) {
    PluginState state;
    state.id = QStringLiteral("p");
    state.lastError = QStringLiteral("old");
    state.fetchCount = 3;
    // Fields not named in the change keep their old values, here id, lastError and fetchCount.
    const PluginState changed = state.copyWith(
        {.enabled = true, .health = PluginHealth::starting, .message = QStringLiteral("正在启动")});
    EXPECT_EQ(changed.id, QStringLiteral("p"));
    EXPECT_TRUE(changed.enabled);
    EXPECT_EQ(changed.lastError, QStringLiteral("old"));
    EXPECT_EQ(changed.fetchCount, 3);
    EXPECT_EQ(state.copyWith({.lastError = QStringLiteral("new")}).lastError,
              QStringLiteral("new"));
    // An absent lastError means "keep the old one", so removing it needs a flag of its own. When
    // both are given, clearError wins.
    EXPECT_EQ(state.copyWith({.lastError = QStringLiteral("new"), .clearError = true}).lastError,
              std::nullopt);
}

TEST(PluginStore, ResolvedConfigurationsCoerceDeclaredSettings) {
    InstalledPlugin plugin;
    plugin.manifest = PluginManifest::fromJson(pluginJson(R"({"settings": [
        {"key": "n", "type": "number", "default": 1},
        {"key": "t", "type": "toggle"},
        {"key": "s", "type": "text", "default": "x"},
        {"key": "o", "type": "select"},
        {"key": "unset", "type": "number"}]})"));
    struct Case {
        const char* stored;
        const char* resolved;
    };
    // The resolved object lists the declared settings in manifest order, then stored keys the
    // manifest lacks, such as extra. Missing values take the default, or null without one. Number
    // text is trimmed and parsed, so " 2.5 " gives 2.5, but "many" and true pass through
    // unchanged. A toggle is on for true, 1 and "true" but off for "1". Text and select values
    // turn into their text form: 12 gives "12" and [1] gives "[1]".
    for (const Case& c : {
             Case{R"({"n": " 2.5 "})",
                  R"({"n": 2.5, "t": null, "s": "x", "o": null, "unset": null})"},
             Case{R"({"n": "many"})",
                  R"({"n": "many", "t": null, "s": "x", "o": null, "unset": null})"},
             Case{R"({"n": 5, "t": "1"})",
                  R"({"n": 5.0, "t": false, "s": "x", "o": null, "unset": null})"},
             Case{R"({"n": true, "t": 1, "s": 12, "o": [1]})",
                  R"({"n": true, "t": true, "s": "12", "o": "[1]", "unset": null})"},
             Case{R"({"t": "true", "extra": 1})",
                  R"({"n": 1.0, "t": true, "s": "x", "o": null, "unset": null, "extra": 1})"},
         }) {
        SCOPED_TRACE(c.stored);
        const InstalledPlugin configured = plugin.copyWith(pluginJson(c.stored));
        // The dumped texts are compared because nlohmann's == treats 5 and 5.0 as equal, and the
        // number setting must come out as 5.0.
        EXPECT_EQ(configured.resolvedConfig().dump(), pluginJson(c.resolved).dump());
        EXPECT_EQ(configured.config, pluginJson(c.stored)) << "the stored configuration stays";
    }
}

TEST(PluginStore, CatalogAndSnapshotCounts) {
    EXPECT_EQ(PluginSnapshot{}.totalItems(), 0);
    PluginSnapshot snapshot;
    snapshot.events.append(SourcedItem<PluginEventData>{});
    snapshot.notifications.append(SourcedItem<PluginNotificationData>{});
    snapshot.notifications.append(SourcedItem<PluginNotificationData>{});
    EXPECT_EQ(snapshot.totalItems(), 3);

    PluginCatalog catalog;
    InstalledPlugin installed;
    installed.manifest.id = QStringLiteral("a");
    catalog.plugins.append(installed);
    const auto put = [&](const char* id, bool enabled, PluginHealth health) {
        PluginState state;
        state.id = QString::fromLatin1(id);
        state.enabled = enabled;
        state.health = health;
        catalog.states.insert(state.id, state);
    };
    // Only "a" is installed, "gone" has a state but no plugin, and "off" is disabled. That gives
    // one enabled plugin, while the error count takes "a" and "gone".
    put("a", true, PluginHealth::error);
    put("gone", true, PluginHealth::error);
    put("off", false, PluginHealth::error);
    EXPECT_EQ(catalog.enabledCount(), 1) << "installed plugins only";
    EXPECT_EQ(catalog.errorCount(), 2) << "every enabled state in error";
    // Asking for an unknown plugin gives a disabled state that carries the id asked for.
    EXPECT_EQ(catalog.stateOf(QStringLiteral("x")).id, QStringLiteral("x"));
    EXPECT_EQ(catalog.stateOf(QStringLiteral("x")).health, PluginHealth::disabled);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty
// directory, which is deleted along with m_dir.
class PluginStoreFileTest : public ::testing::Test {
protected:
    QString storePath() const {
        // The plugins directory doesn't exist yet. The first write has to create it, or the test
        // has to when it needs the directory earlier.
        return plugin_store_file::pathIn(m_dir.filePath(QStringLiteral("plugins")));
    }

    static PluginStoreData storeWith(qint64 fetchCount) {
        PluginStoreData store;
        PluginState state;
        state.id = QStringLiteral("p");
        state.enabled = true;
        state.fetchCount = fetchCount;
        store.states.insert(state.id, state);
        store.configs.insert(state.id, testing::pluginJson(R"({"apiKey": "secret"})"));
        return store;
    }

    // A file that can't be opened gives empty bytes. Even an empty store encodes to some text, so
    // this can't pass for a written store.
    QByteArray fileBytes() const {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(PluginStoreFileTest, WritesOwnerOnlyAndReadsBack) {
    // A missing file reads as an empty store, not as a failure.
    EXPECT_EQ(settle(plugin_store_file::read(storePath())), PluginStoreData{}) << "no file yet";
    EXPECT_EQ(settle(plugin_store_file::write(storePath(), storeWith(4))), std::nullopt);
    EXPECT_EQ(fileBytes(), storeWith(4).encode());
    // The match is exact: read and write for the owner and no other bit, as the stored
    // configurations can hold keys.
    EXPECT_EQ(std::filesystem::status(QFile::encodeName(storePath()).toStdString()).permissions(),
              std::filesystem::perms(0600));
    EXPECT_EQ(stateOf(settle(plugin_store_file::read(storePath())), "p").fetchCount, 4);
}

TEST_F(PluginStoreFileTest, OverlappingWritesLeaveTheNewestWholeStore) {
    std::vector<QCoro::Task<std::optional<QString>>> writes;
    for (qint64 count = 1; count <= 20; ++count) {
        // QCoro tasks start when they are called, so all twenty writes are requested before the
        // first is waited for.
        writes.push_back(plugin_store_file::write(storePath(), storeWith(count)));
    }
    for (QCoro::Task<std::optional<QString>>& write : writes) {
        EXPECT_EQ(settle(std::move(write)), std::nullopt);
    }
    // The last call must win, whatever order the writes finish in, and the bytes must be one whole
    // store.
    EXPECT_EQ(fileBytes(), storeWith(20).encode());
}

TEST_F(PluginStoreFileTest, ALinkAtThePathIsReplacedNotFollowed) {
    const QString outside = m_dir.filePath(QStringLiteral("outside.json"));
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("theirs");
    target.close();
    // The link needs its parent directory, and no write has created it at this point.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("plugins"))));
    ASSERT_TRUE(QFile::link(outside, storePath()));
    EXPECT_EQ(settle(plugin_store_file::write(storePath(), storeWith(1))), std::nullopt);
    EXPECT_FALSE(QFileInfo(storePath()).isSymLink());
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "theirs");
}

TEST_F(PluginStoreFileTest, AFailedWriteKeepsTheOldFile) {
    ASSERT_EQ(settle(plugin_store_file::write(storePath(), storeWith(1))), std::nullopt);
    const QByteArray old = fileBytes();
    // A file size limit fails the write halfway for any user, root too.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
    // returns an error that the code under test can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Sixteen bytes are fewer than any encoded store. Only the soft limit is lowered, so the
    // process may raise it again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> failure =
        settle(plugin_store_file::write(storePath(), storeWith(2)));
    // The limit and the handler apply to the whole process, so both are restored before the
    // results are checked.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(failure, std::nullopt);
    EXPECT_EQ(fileBytes(), old);
    // Hidden files are listed as well, so a temporary file with a leading dot would also be found.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("plugins"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromLatin1(plugin_store_file::kFileName)})
        << "no half-written file is left beside it";
}

}  // namespace
}  // namespace varnek
