/*
 * Checks how two providers pass on the plugin runtime's changes. The catalogue moves on with the
 * runtime's events and carries a revision number, while the snapshot tells its listeners only when
 * its value differs. The tests start the runtime, attach counting listeners, then switch, refresh
 * or discover and compare the counts.
 */
#include <gtest/gtest.h>

#include "plugin_page/plugin_scope_fixture.h"
#include "state/plugin_providers.h"
#include "support/eventually.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::eventually;
using testing::settle;

// SetUp() just puts the plugin on disk; the tests start the runtime and switch the plugin on
// themselves.
class PluginProvidersTest : public testing::PluginScopeFixture {
protected:
    void SetUp() override {
        writePlugin(QStringLiteral("quakes"),
                    testing::filePluginManifest(QStringLiteral("quakes"), R"(["cards"])"),
                    R"({"cards": [{"id": "c1", "title": "One"}]})");
    }
};

TEST_F(PluginProvidersTest, TheCatalogStartsEmptyAndCountsEveryEventAfterwards) {
    settle(runtime().start());
    ASSERT_EQ(runtime().plugins().size(), 1);
    // Made after the runtime found its plugin: nothing until the next event.
    std::shared_ptr<const PluginCatalog> catalog = m_scope.watch(pluginCatalogProvider);
    EXPECT_EQ(catalog->revision, 0);
    EXPECT_TRUE(catalog->plugins.isEmpty());

    int told = 0;
    m_scope.listen(pluginCatalogProvider, &m_scope, [&](const auto&) { ++told; });
    settle(runtime().discover());
    EXPECT_EQ(told, 0) << "discovery announces nothing";
    settle(runtime().setEnabled(QStringLiteral("quakes"), true));  // data, then toggled
    EXPECT_EQ(told, 2);
    // Watched again, since the pointer taken earlier still refers to the const catalogue with
    // revision 0.
    catalog = m_scope.watch(pluginCatalogProvider);
    EXPECT_EQ(catalog->revision, 2);
    ASSERT_EQ(catalog->plugins.size(), 1);
    EXPECT_TRUE(catalog->stateOf(QStringLiteral("quakes")).enabled);
    EXPECT_EQ(catalog->enabledCount(), 1);
}

TEST_F(PluginProvidersTest, TheSnapshotFollowsTheRuntimeAndTellsOnlyOfADifferentValue) {
    settle(runtime().start());
    EXPECT_TRUE(m_scope.watch(pluginSnapshotProvider)->cards.isEmpty());
    int told = 0;
    m_scope.listen(pluginSnapshotProvider, &m_scope, [&](const auto&) { ++told; });

    settle(runtime().setEnabled(QStringLiteral("quakes"), true));
    EXPECT_EQ(told, 1) << "the data brought the card; switching on changed nothing more";
    ASSERT_EQ(m_scope.watch(pluginSnapshotProvider)->cards.size(), 1);
    // Compares the pointers: the provider passes on the runtime's own snapshot without copying it.
    EXPECT_EQ(m_scope.watch(pluginSnapshotProvider), runtime().sharedSnapshot());

    settle(runtime().refresh(QStringLiteral("quakes")));
    EXPECT_EQ(told, 1) << "the same card again";
    // The provider keeps its earlier object when the new one is equal, so here the pointers
    // differ.
    EXPECT_NE(m_scope.watch(pluginSnapshotProvider), runtime().sharedSnapshot())
        << "the runtime made a new, equal snapshot";

    settle(runtime().setCloudEnabled(false));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(m_scope.watch(pluginSnapshotProvider)->totalItems(), 0);
    // Switching off is a single event here, so the catalogue moves by one even though the snapshot
    // listener stays silent.
    const qint64 before = m_scope.watch(pluginCatalogProvider)->revision;
    settle(runtime().setEnabled(QStringLiteral("quakes"), false));
    EXPECT_EQ(told, 2) << "toggled while the cloud switch is off leaves the snapshot empty";
    EXPECT_EQ(m_scope.watch(pluginCatalogProvider)->revision, before + 1);
}

}  // namespace
}  // namespace varnek
