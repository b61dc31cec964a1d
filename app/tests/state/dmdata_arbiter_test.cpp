/*
 * These tests cover two plain value types that need no connection. DmdataCapabilities turns
 * contracts into three flags and derives the subscribed telegram types and classifications from
 * them. DmdataArbiter combines those flags with its own switches to decide, for each kind, whether
 * the free source is turned off.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <nlohmann/json.hpp>

#include "services/dmdata/dmdata_arbiter.h"

namespace varnek {
namespace {

TEST(DmdataCapabilities, SubscriptionsFollowTheContractedKinds) {
    const DmdataCapabilities quakes = DmdataCapabilities::fromContracts(
        {{{"classification", "telegram.earthquake"}, {"isValid", true}}});
    // One earthquake contract brings the tsunami types as well, the three that begin with VTSE.
    EXPECT_EQ(quakes.types(), (QStringList{"VXSE51", "VXSE52", "VXSE53", "VXSE61", "VXSE62",
                                           "VTSE41", "VTSE51", "VTSE52"}));
    EXPECT_EQ(quakes.classifications(), QStringList{"telegram.earthquake"});

    const DmdataCapabilities all{.eew = true, .earthquake = true, .tsunami = true};
    // The eight types above plus the one for eew, which comes first.
    EXPECT_EQ(all.types().size(), 9);
    EXPECT_EQ(all.types().first(), QStringLiteral("VXSE45"));
    // Earthquake and tsunami share a classification, so three flags give two entries. Tsunami
    // alone still asks for the shared one.
    EXPECT_EQ(all.classifications(), (QStringList{"eew.forecast", "telegram.earthquake"}));
    EXPECT_EQ((DmdataCapabilities{.tsunami = true}).classifications(),
              QStringList{"telegram.earthquake"});
    EXPECT_TRUE(DmdataCapabilities{}.types().isEmpty());

    EXPECT_EQ((DmdataCapabilities{.eew = true}).toJson().dump(),
              R"({"eew":true,"earthquake":false,"tsunami":false})");
    EXPECT_EQ((DmdataCapabilities{.eew = true}).toString(),
              QStringLiteral("DmdataCapabilities(eew=true, earthquake=false, tsunami=false)"));
}

TEST(DmdataArbiter, TakesOverOnlyWhenSwitchedOnBoundContractedAndWanted) {
    DmdataArbiter arbiter;
    EXPECT_TRUE(arbiter.takeoverEew && arbiter.takeoverEarthquake && arbiter.takeoverTsunami);
    arbiter.contracted = {.eew = true, .earthquake = true, .tsunami = true};
    arbiter.enabled = true;
    EXPECT_FALSE(arbiter.disableFreeEew());  // not bound yet
    arbiter.bound = true;
    // Everything else now allows a takeover, so this one switch decides for eew while the other
    // two kinds go ahead.
    arbiter.takeoverEew = false;
    EXPECT_FALSE(arbiter.disableFreeEew());
    EXPECT_TRUE(arbiter.disableFreeEarthquake());
    EXPECT_TRUE(arbiter.disableFreeTsunami());  // reconnecting: still taken over
    EXPECT_EQ(arbiter.toString(),
              QStringLiteral("DmdataArbiter(enabled=true, bound=true, connected=false, "
                             "contracted=DmdataCapabilities(eew=true, earthquake=true, "
                             "tsunami=true), disable: eew=false quake=true tsunami=true)"));
    // Losing the contracts hands the kinds back to the free sources even though their takeover
    // switches are still on.
    arbiter.clearContracts();
    EXPECT_EQ(arbiter.contracted, DmdataCapabilities{});
    EXPECT_FALSE(arbiter.disableFreeEarthquake() || arbiter.disableFreeTsunami());
    arbiter.contracted = {.tsunami = true};
    // A contracted kind is not taken over once the feature is switched off.
    arbiter.enabled = false;
    EXPECT_FALSE(arbiter.disableFreeTsunami());
}

}  // namespace
}  // namespace varnek
