/*
 * Checks how the NMEFC service turns the data of a fake catalog feed into tsunami alerts. Each
 * test scripts the feed, hands it over to a new service, fetches, and looks at either the
 * resulting alerts or the failure text. The main rule under test is that regions are read for a
 * limited number of warnings, so warnings without that field serve as probes for where reading
 * stops. The last test covers a switched-off feed and who disposes of it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "services/bulletins/feed_nmefc_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;

// The number makes each warning distinct in its ID, headline, region and issue time, which is that
// many milliseconds after 2026-01-01T00:00:00Z. Without regions the key is left out altogether, so
// a service that looks for it fails.
json warning(int number, bool cancelled = false, bool withRegions = true) {
    json w = {{"eventId", "nmefc-" + std::to_string(number)},
              {"headline", "海啸预警第" + std::to_string(number) + "期"},
              {"issuedAt", 1'767'225'600'000 + number},
              {"cancelled", cancelled},
              {"level", "黄色警报"}};
    if (withRegions) {
        w["regions"] = {"浙江省沿岸 " + std::to_string(number)};
    }
    return w;
}

// The service owns the feed; the plain pointer does not keep it alive and must not be used once
// the service is gone.
struct Nmefc {
    FakeCatalogFeed* feed;
    std::unique_ptr<FeedNmefcService> service;
};

Nmefc nmefcWith(const json& data) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    // Taken before the move, which leaves the unique pointer null.
    FakeCatalogFeed* raw = feed.get();
    raw->script(QStringLiteral("tsunami.nmefc"), {FakeCatalogFeed::resource(data)});
    return Nmefc{raw, std::make_unique<FeedNmefcService>(std::move(feed))};
}

QList<int> regionCounts(const QList<TsunamiAlert>& alerts) {
    QList<int> counts;
    for (const TsunamiAlert& alert : alerts) {
        counts.append(int(alert.regions.size()));
    }
    return counts;
}

TEST(NmefcService, OnlyTheFirstSixUncancelledWarningsCarryRegions) {
    json eight = json::array();
    for (int i = 1; i <= 8; ++i) {
        // Warnings seven and eight lack the regions key. Reading them would fail with the
        // missing-field error tested below, so a successful fetch shows that reading stops after
        // six.
        eight.push_back(warning(i, false, i <= 6));
    }
    Nmefc nmefc = nmefcWith(eight);
    auto coastal = nmefc.service->fetchAlerts(true);
    const QList<TsunamiAlert> alerts = resultOf(coastal);
    EXPECT_EQ(regionCounts(alerts), QList<int>({1, 1, 1, 1, 1, 1, 0, 0}))
        << "the seventh and eighth need no regions";
    EXPECT_EQ(alerts.front().regions, QStringList{QStringLiteral("浙江省沿岸 1")});
    EXPECT_EQ(alerts.front().source, QStringLiteral("NMEFC"));
    EXPECT_EQ(alerts.front().level, QStringLiteral("黄色警报"));
    EXPECT_EQ(alerts.front().issueTime, QStringLiteral("2026-01-01T00:00:00.001Z"));
    EXPECT_EQ(alerts.front().serial, 0);
    EXPECT_FALSE(alerts.front().reportedAt);

    json noRegions = json::array();
    for (int i = 1; i <= 3; ++i) {
        noRegions.push_back(warning(i, false, false));
    }
    Nmefc off = nmefcWith(noRegions);
    // With the flag off even the first warnings may lack regions, because the field is not looked
    // at.
    auto plain = off.service->fetchAlerts(false);
    EXPECT_EQ(regionCounts(resultOf(plain)), QList<int>({0, 0, 0}))
        << "with coastal rows off no regions are read";

    // Number two is cancelled and has no regions. Numbers one and three to seven make up the six
    // that are read, and number eight falls beyond them, which gives 1, 0, 1, 1, 1, 1, 1, 0.
    json withCancelled = json::array({warning(1), warning(2, true, false)});
    for (int i = 3; i <= 8; ++i) {
        withCancelled.push_back(warning(i, false, i <= 7));
    }
    Nmefc mixed = nmefcWith(withCancelled);
    auto spared = mixed.service->fetchAlerts(true);
    EXPECT_EQ(regionCounts(resultOf(spared)), QList<int>({1, 0, 1, 1, 1, 1, 1, 0}))
        << "a cancelled warning does not use up a row";
}

TEST(NmefcService, BrokenWarningsFailTheRead) {
    json yes = warning(1);
    yes["cancelled"] = "yes";
    json noRegions = warning(2, false, false);
    json epoch = warning(3);
    epoch["issuedAt"] = 0;
    json fraction = warning(4);
    fraction["issuedAt"] = 1.5;

    // Each list holds a single faulty warning, so the failure text can come from that fault alone.
    // The missing regions matter because coastal rows are switched on and the warning is not
    // cancelled.
    const std::vector<std::pair<json, const char*>> cases = {
        {json::array({yes}), "cancelled is not a boolean"},
        {json::array({noRegions}), "regions is missing"},
        {json::array({fraction}), "issuedAt is not an integer"},
        {json::object(), "data is not a list"},
    };
    for (const auto& [data, failure] : cases) {
        SCOPED_TRACE(failure);
        Nmefc nmefc = nmefcWith(data);
        auto read = nmefc.service->fetchAlerts(true);
        EXPECT_EQ(failureOf(read), QString::fromUtf8(failure));
    }

    // Zero is a valid issue time and must not be taken for a missing one.
    Nmefc nmefc = nmefcWith(json::array({epoch}));
    auto read = nmefc.service->fetchAlerts(true);
    EXPECT_EQ(resultOf(read).front().issueTime, QStringLiteral("1970-01-01T00:00:00.000Z"));
}

TEST(NmefcService, SwitchedOffScopeAndTheFeedsDisposal) {
    // Declared outside both blocks because the feed counts into it, and the second check reads it
    // after the service has been destroyed.
    int disposals = 0;
    {
        auto feed = std::make_unique<FakeCatalogFeed>();
        feed->countDisposalsIn(disposals);
        feed->script(QStringLiteral("tsunami.nmefc"), {FakeCatalogFeed::switchedOff()});
        FeedNmefcService service(std::move(feed));
        auto denied = service.fetchAlerts(true);
        EXPECT_EQ(failureOf(denied), QStringLiteral("feed_denied"));
        service.dispose();
        EXPECT_EQ(disposals, 1);
        // A disposed service still answers a fetch, with a failure of its own that differs from
        // the denied one.
        auto afterDispose = service.fetchAlerts(true);
        EXPECT_EQ(failureOf(afterDispose), QStringLiteral("session_expired"));
    }
    disposals = 0;
    {
        auto feed = std::make_unique<FakeCatalogFeed>();
        feed->countDisposalsIn(disposals);
        // Nothing calls dispose in this block, so the one disposal counted has to come from the
        // destructor.
        FeedNmefcService service(std::move(feed));
    }
    EXPECT_EQ(disposals, 1) << "the service disposes its feed with itself";
}

}  // namespace
}  // namespace varnek
