/*
 * Checks that a PluginSnapshotBuilder used for build after build, and told what changed, gives the
 * same snapshot as a new builder that is told of no changes. Each step may apply a message to one
 * of two plugins, takes the changes of both and builds from a and, at some steps, b. Some results
 * are held until the end and compared once more, which shows whether a later build wrote into a
 * snapshot already given out.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "plugin_runtime/item_messages.h"
#include "plugins/runtime/plugin_snapshot_builder.h"

namespace varnek {
namespace {

using testing::manifestWith;
using testing::messageOf;

// A Source points to both members, so a HeldPlugin has to stay in place for as long as its sources
// are in use.
struct HeldPlugin {
    PluginManifest manifest;
    PluginItemLists items{};
};

// Passes on pointers to the manifest and the lists. With {} as the changes, the source describes
// the same items without telling what changed.
PluginSnapshotBuilder::Source sourceOf(const HeldPlugin& plugin, PluginItemLists::Changes changes) {
    return {.id = plugin.manifest.id,
            .name = plugin.manifest.name,
            .alert = false,
            .manifest = &plugin.manifest,
            .items = &plugin.items,
            .changes = std::move(changes)};
}

// Text for a failed comparison, not the comparison itself: that is made on the whole snapshots.
QString describe(const PluginSnapshot& snapshot) {
    QStringList shown;
    for (const auto& event : snapshot.events) {
        shown.append(event.id + u'=' + event.item.title);
    }
    for (const auto& station : snapshot.stations) {
        shown.append(station.id);
    }
    for (const auto& card : snapshot.cards) {
        shown.append(card.id);
    }
    for (const auto& metric : snapshot.metrics) {
        shown.append(metric.id + u'=' + QString::number(metric.item.value));
    }
    return shown.join(u' ');
}

TEST(PluginSnapshotBuilder, EachBuildShowsWhatABuildAnewWouldAndNoSnapshotOnceGivenChanges) {
    // Builds kept and let go of in turn, so that lists are both patched in place and copied.
    HeldPlugin a{manifestWith(R"(["events", "cards", "metrics"])", "a")};
    HeldPlugin b{manifestWith(R"(["events", "stations"])", "b")};
    // The order matters, since each step starts from the lists the steps before it left. When "as
    // many other events" comes, a holds e1, e2, e3 and e9, and four new ids take their place: the
    // same length, but no id in common. "cards reordered" lifts c1 from priority 1 past the 5 of
    // c2.
    const struct {
        const char* name;
        HeldPlugin* plugin;
        const char* message;
        // Whether b is among the sources at this step, whichever plugin the message is for.
        bool showsB;
    } steps[] = {
        {"a first", &a,
         R"({"events": [{"id": "e1"}, {"id": "e2"}, {"id": "e3"}],
             "cards": [{"id": "c1", "priority": 1}, {"id": "c2", "priority": 5}],
             "metrics": [{"id": "m1", "value": 1}]})",
         false},
        {"one event", &a, R"({"type": "patch", "events": [{"id": "e2", "title": "2"}]})", false},
        {"another event", &a, R"({"type": "patch", "events": [{"id": "e3", "title": "3"}]})",
         false},
        {"two events", &a,
         R"({"type": "patch", "events": [{"id": "e1", "title": "4"}, {"id": "e2", "title": "4"}]})",
         false},
        {"b shown", &b, R"({"events": [{"id": "x1"}], "stations": [{"id": "s1"}]})", true},
        {"a behind b's start", &a, R"({"type": "patch", "events": [{"id": "e1", "title": "6"}]})",
         true},
        {"b's event", &b, R"({"type": "patch", "events": [{"id": "x1", "title": "7"}]})", true},
        {"one event twice", &a,
         R"({"type": "patch", "events": [{"id": "e1", "title": "8a"}, {"id": "e1", "title": "8b"}]})",
         true},
        {"a new event", &a, R"({"type": "patch", "events": [{"id": "e9"}]})", true},
        {"cards reordered", &a, R"({"type": "patch", "cards": [{"id": "c1", "priority": 9}]})",
         true},
        {"an event and a metric", &a,
         R"({"type": "patch", "events": [{"id": "e2", "title": "11"}],
             "metrics": [{"id": "m1", "value": 11}]})",
         true},
        {"b hidden", nullptr, nullptr, false},
        {"after b", &a, R"({"type": "patch", "events": [{"id": "e3", "title": "13"}]})", false},
        {"as many other events", &a,
         R"({"events": [{"id": "f1"}, {"id": "f2"}, {"id": "f3"}, {"id": "f4"}]})", false},
        {"one of them", &a, R"({"type": "patch", "events": [{"id": "f2", "title": "15"}]})", false},
        {"nothing", nullptr, nullptr, false},
        {"another of them", &a, R"({"type": "patch", "events": [{"id": "f3", "title": "17"}]})",
         false},
        {"the same again", &a, R"({"type": "patch", "events": [{"id": "f3", "title": "17"}]})",
         false},
    };
    // Lives through all the steps, so each build can start from the one before it.
    PluginSnapshotBuilder builder;
    std::vector<
        std::pair<std::shared_ptr<const PluginSnapshot>, std::shared_ptr<const PluginSnapshot>>>
        kept;
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(steps[step].name);
        if (steps[step].plugin) {
            steps[step].plugin->items.apply(messageOf(steps[step].message),
                                            steps[step].plugin->manifest);
        }
        // Taken after the message was applied and once per step, so the builder hears just what
        // happened since the last step.
        QList<PluginSnapshotBuilder::Source> sources{sourceOf(a, a.items.takeChanges())};
        QList<PluginSnapshotBuilder::Source> anew{sourceOf(a, {})};
        // A hidden plugin's changes are taken all the same.
        PluginItemLists::Changes bChanges = b.items.takeChanges();
        if (steps[step].showsB) {
            sources.append(sourceOf(b, std::move(bChanges)));
            anew.append(sourceOf(b, {}));
        }
        const std::shared_ptr<const PluginSnapshot> built = builder.build(sources);
        // A builder made for this one call has no earlier build to lean on and has to work from
        // the lists alone.
        const std::shared_ptr<const PluginSnapshot> expected = PluginSnapshotBuilder().build(anew);
        EXPECT_EQ(*built, *expected) << describe(*built).toStdString() << "\ninstead of\n"
                                     << describe(*expected).toStdString();
        // Steps 0, 3, 6, 9, 12 and 15 stay referenced here; the other results are let go of when
        // their step ends.
        if (step % 3 == 0) {
            kept.emplace_back(built, expected);
        }
    }
    // Each expected snapshot came from a builder used once, so a difference here means the kept
    // one was altered after its step.
    for (const auto& [built, expected] : kept) {
        EXPECT_EQ(*built, *expected) << "changed later: " << describe(*built).toStdString();
    }
}

}  // namespace
}  // namespace varnek
