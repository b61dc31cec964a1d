/*
 * Feeds cloud policies to menuGroups() and compares the entries it returns, without building a
 * widget. The second argument is the local-stations flag, a condition separate from the policy.
 * Groups come back as a list, so a group that drops out shifts the size and the indexes the tests
 * use.
 */
#include <gtest/gtest.h>

#include "pages/policies.h"
#include "services/cloud/cloud_policy.h"
#include "ui/menu/menu_entries.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::everythingDisabled;
using testing::policyWithout;

// The three lists hold 4, 9 and 2 entries, fifteen together. The comparisons are ordered, so
// moving an entry within its group fails here too.
TEST(MenuEntries, AnOpenPolicyShowsAllFifteenEntriesInTheirGroups) {
    using enum MenuEntry;
    const QList<MenuGroupEntries> groups = menuGroups(CloudPolicy{}, true);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].entries, (QList<MenuEntry>{settings, notifications, mapInfo, terms}));
    EXPECT_EQ(groups[1].entries,
              (QList<MenuEntry>{sourceStatus, plugins, dmdata, drill, cencIntensity, jmaShindo,
                                shakeMap, typhoon, localStations}));
    EXPECT_EQ(groups[2].group, MenuGroup::liveAndAdvanced);
    EXPECT_EQ(groups[2].entries, (QList<MenuEntry>{live, momentTensor}));
}

// The two groups behave differently when emptied: the data group stays in the list with no
// entries, while the live group is left out, which makes the size 2 rather than 3.
TEST(MenuEntries, EverythingDisabledLeavesSettingsTermsAndAnEmptyDataGroup) {
    const QList<MenuGroupEntries> groups = menuGroups(everythingDisabled(), true);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].entries, (QList<MenuEntry>{MenuEntry::settings, MenuEntry::terms}));
    EXPECT_EQ(groups[1].group, MenuGroup::dataAndTools);
    EXPECT_TRUE(groups[1].entries.isEmpty());
}

TEST(MenuEntries, EachEntryFollowsItsFeatureAndSource) {
    struct Case {
        const char* what;
        CloudPolicy policy;
        bool localStations;
        MenuEntry entry;
        bool shown;
    };
    // An entry may depend on a feature, a source, or both. Pausing either one hides dmdata, and
    // localStations also needs the flag. The shakeMap and jmaShindo entries stay shown when their
    // source is paused.
    const Case cases[] = {
        {"dmdata source off", policyWithout({}, {u"dmdata"_s}), true, MenuEntry::dmdata, false},
        {"dmdata feature off", policyWithout({u"dmdata"_s}), true, MenuEntry::dmdata, false},
        {"cencList source off", policyWithout({}, {u"cencList"_s}), true, MenuEntry::cencIntensity,
         false},
        {"usgsShakeMap source off", policyWithout({}, {u"usgsShakeMap"_s}), true,
         MenuEntry::shakeMap, true},
        {"jmaShindo source off", policyWithout({}, {u"jmaShindo"_s}), true, MenuEntry::jmaShindo,
         true},
        {"local stations flag off", CloudPolicy{}, false, MenuEntry::localStations, false},
        {"stations feature off", policyWithout({u"stations"_s}), true, MenuEntry::localStations,
         false},
        {"localStation source off", policyWithout({}, {u"localStation"_s}), true,
         MenuEntry::localStations, false},
        {"typhoon off", policyWithout({u"typhoon"_s}), true, MenuEntry::typhoon, false},
        {"training off", policyWithout({u"training"_s}), true, MenuEntry::drill, false},
        {"map off", policyWithout({u"map"_s}), true, MenuEntry::mapInfo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Searches all groups, so a case says whether the entry is shown and leaves its group to
        // the tests above.
        bool found = false;
        for (const MenuGroupEntries& group : menuGroups(c.policy, c.localStations)) {
            found = found || group.entries.contains(c.entry);
        }
        EXPECT_EQ(found, c.shown);
    }
}

// One remaining entry is enough to keep the live group: pausing the live feature leaves
// momentTensor alone in it, and the size stays 3.
TEST(MenuEntries, LiveGroupAppearsWithOneOfItsEntries) {
    const QList<MenuGroupEntries> groups = menuGroups(policyWithout({u"live"_s}), true);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[2].entries, QList<MenuEntry>{MenuEntry::momentTensor});
}

}  // namespace
}  // namespace varnek
