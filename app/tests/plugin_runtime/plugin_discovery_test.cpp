/*
 * Checks how a scan of the plugins root turns folders and packages into a list of installed
 * plugins. Each test lays out files, runs the scan and looks at the plugins found, the manifests
 * rejected and what is on disk afterwards, since a scan may also extract packages. The cases turn
 * on the order of entries, on folders the user made as against extracted ones, and on entries that
 * are passed over silently.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "plugins/package/plugin_package.h"
#include "plugins/runtime/plugin_discovery.h"
#include "support/plugins/package_archives.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using plugin_discovery::Discovery;
using plugin_discovery::RejectedManifest;
using testing::manifestText;
using testing::settle;
using testing::zipOf;

class PluginDiscoveryTest : public ::testing::Test {
protected:
    // Lies inside the temporary folder but is not created here, so a test that writes nothing
    // scans a root that is missing.
    QString root() const { return m_dir.filePath(QStringLiteral("plugins")); }
    QString inRoot(const QString& relative) const { return QDir(root()).filePath(relative); }

    // ASSERT macros return from the function they stand in, so a failure here leaves the helper
    // and is recorded, but the calling test runs on.
    void writeFile(const QString& relative, const QByteArray& bytes) const {
        const QString file = inRoot(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // The marker keeps a file that cannot be opened apart from an empty one.
    QByteArray readFile(const QString& relative) const {
        QFile in(inRoot(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // The file name and the id are given separately, since the folder a package is extracted to is
    // named after its id.
    void writePackage(const QString& name, const QString& id, const QByteArray& data) const {
        writeFile(name, zipOf({{QStringLiteral("plugin.json"), manifestText(id)},
                               {QStringLiteral("data.json"), data}}));
    }

    // Every call is a fresh scan, and only what lies on disk carries over from the one before.
    Discovery discover(PluginStoreData store = {}) const {
        return settle(plugin_discovery::discover(root(), std::move(store)));
    }

    // Keeps the order of discovery, which the tests compare along with the ids.
    static QStringList idsOf(const Discovery& discovery) {
        QStringList ids;
        for (const InstalledPlugin& plugin : discovery.plugins) {
            ids.append(plugin.manifest.id);
        }
        return ids;
    }

    QTemporaryDir m_dir;
};

TEST_F(PluginDiscoveryTest, CreatesAMissingRootAndFindsNothingThere) {
    EXPECT_TRUE(discover().plugins.isEmpty());
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

TEST_F(PluginDiscoveryTest, TakesTheFirstEntryOfAnIdInCodeUnitOrder) {
    // "Beta" sorts before "alpha", and a folder before the package of its name.
    writeFile(QStringLiteral("alpha/plugin.json"), manifestText(QStringLiteral("same")));
    // "B" is 0x42 and "a" is 0x61, so an order that ignored case would put alpha first and the
    // name check below would fail.
    writeFile(QStringLiteral("Beta/plugin.json"), manifestText(QStringLiteral("same"), "Beta"));
    writeFile(QStringLiteral("demo/plugin.json"), manifestText(QStringLiteral("demo")));
    writePackage(QStringLiteral("demo.vke"), QStringLiteral("demo"), "{}");
    PluginStoreData store;
    store.configs.insert(QStringLiteral("demo"), nlohmann::ordered_json{{"minMag", 3}});

    const Discovery found = discover(store);
    // The entries come as Beta, alpha, demo, demo.vke. Alpha repeats the id of Beta, and the
    // package repeats the id of its folder, so two of the four remain.
    ASSERT_EQ(idsOf(found), QStringList({QStringLiteral("same"), QStringLiteral("demo")}));
    EXPECT_EQ(found.plugins[0].manifest.name, QStringLiteral("Beta"));
    // Stored settings are matched by plugin id; one without any gets an empty object.
    EXPECT_EQ(found.plugins[0].config, nlohmann::ordered_json::object());
    const InstalledPlugin& demo = found.plugins[1];
    EXPECT_EQ(demo.directory, inRoot(QStringLiteral("demo")));
    EXPECT_FALSE(demo.fromPackage);
    // The folder wins, but the package beside it is still recorded.
    EXPECT_EQ(demo.packagePath, inRoot(QStringLiteral("demo.vke")));
    EXPECT_EQ(demo.config, (nlohmann::ordered_json{{"minMag", 3}}));
}

TEST_F(PluginDiscoveryTest, ExtractsAPackageIntoAFolderThatFollowsIt) {
    writePackage(QStringLiteral("a.vke"), QStringLiteral("zzz"), "[1]");
    // The first round extracts the package. The second meets both a.vke and the folder zzz left
    // from the first, and must give the same single plugin, still marked as coming from its
    // package.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Discovery found = discover();
        ASSERT_EQ(idsOf(found), QStringList{QStringLiteral("zzz")});
        EXPECT_TRUE(found.plugins[0].fromPackage);
        EXPECT_EQ(found.plugins[0].directory, inRoot(QStringLiteral("zzz")));
        EXPECT_EQ(found.plugins[0].packagePath, inRoot(QStringLiteral("a.vke")));
        EXPECT_EQ(readFile(QStringLiteral("zzz/data.json")), "[1]");
    }
    // Another package of the same id replaces what the first one extracted.
    writePackage(QStringLiteral("a.vke"), QStringLiteral("zzz"), "[2]");
    discover();
    EXPECT_EQ(readFile(QStringLiteral("zzz/data.json")), "[2]");
}

TEST_F(PluginDiscoveryTest, NeverExtractsOverAFolderTheUserMade) {
    writeFile(QStringLiteral("demo/plugin.json"), manifestText(QStringLiteral("demo")));
    writeFile(QStringLiteral("demo/data.json"), "mine");
    writeFile(QStringLiteral("demo/.git/HEAD"), "ref: refs/heads/main");
    writePackage(QStringLiteral("demo.vke"), QStringLiteral("demo"), "theirs");
    // A package sorting first, whose folder the user made, is not installed from that folder.
    writeFile(QStringLiteral("mine/plugin.json"), manifestText(QStringLiteral("mine")));
    writePackage(QStringLiteral("early.vke"), QStringLiteral("mine"), "theirs");

    const Discovery found = discover();
    // The order is demo, demo.vke, early.vke, mine. The package early.vke carries the id "mine"
    // and comes first, but it is passed over because that folder is the user's, and the folder
    // then supplies the plugin.
    ASSERT_EQ(idsOf(found), QStringList({QStringLiteral("demo"), QStringLiteral("mine")}));
    EXPECT_FALSE(found.plugins[1].fromPackage);
    EXPECT_EQ(found.plugins[1].directory, inRoot(QStringLiteral("mine")));
    EXPECT_EQ(readFile(QStringLiteral("demo/data.json")), "mine");
    EXPECT_EQ(readFile(QStringLiteral("demo/.git/HEAD")), "ref: refs/heads/main");
    // Only the package holds a data.json, so finding one here would mean it had been extracted
    // into the user's folder.
    EXPECT_FALSE(QFileInfo::exists(inRoot(QStringLiteral("mine/data.json"))));
}

TEST_F(PluginDiscoveryTest, PassesOverWhatIsNoPlugin) {
    // Each entry has its own reason to be skipped: a leading dot, an extension in capitals, a
    // broken archive, text that is not JSON, a folder without a manifest, a manifest loose in the
    // root, and links.
    writeFile(QStringLiteral(".staging-demo/plugin.json"), manifestText(QStringLiteral("hidden")));
    writePackage(QStringLiteral(".old.vke"), QStringLiteral("hidden2"), "{}");
    writePackage(QStringLiteral("upper.VKE"), QStringLiteral("upper"), "{}");
    writeFile(QStringLiteral("broken.vke"), "PK not really");
    writeFile(QStringLiteral("notjson/plugin.json"), "{ nope");
    writeFile(QStringLiteral("nomanifest/data.json"), "{}");
    writeFile(QStringLiteral("plugin.json"), manifestText(QStringLiteral("loose")));
    writeFile(QStringLiteral("real/plugin.json"), manifestText(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(inRoot(QStringLiteral("real")), inRoot(QStringLiteral("alias"))));
    ASSERT_TRUE(QFile::link(inRoot(QStringLiteral("upper.VKE")), inRoot(QStringLiteral("l.vke"))));

    const Discovery found = discover();
    EXPECT_EQ(idsOf(found), QStringList{QStringLiteral("real")});
    // Entries without a readable manifest are dropped without a report; rejection is kept for
    // manifests that parse and then fail their checks.
    EXPECT_TRUE(found.rejected.isEmpty());
}

TEST_F(PluginDiscoveryTest, ReportsManifestsThatFailTheirChecks) {
    writeFile(QStringLiteral("a/plugin.json"),
              R"({"schema": 2, "id": "bad", "name": "Bad", "version": "1",)"
              R"( "transport": {"type": "file", "file": "d.json"}})");
    writeFile(QStringLiteral("b/plugin.json"), R"({"schema": 1, "name": "No id"})");

    const Discovery found = discover();
    EXPECT_TRUE(found.plugins.isEmpty());
    ASSERT_EQ(found.rejected.size(), 2);
    // The rejected manifest still has an id to be listed under. The second has none, so its
    // folder's path serves as the key instead.
    EXPECT_EQ(found.rejected[0].stateKey, QStringLiteral("bad"));
    EXPECT_FALSE(found.rejected[0].errors.isEmpty());
    EXPECT_EQ(found.rejected[1].stateKey, inRoot(QStringLiteral("b")));
    // The second manifest lacks a version and a transport as well as the id, so its text joins
    // several errors with this separator.
    EXPECT_TRUE(found.rejected[1].errors.contains(u'；'));
}

}  // namespace
}  // namespace varnek
