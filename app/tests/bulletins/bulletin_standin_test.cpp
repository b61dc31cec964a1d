#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "clock/clock.h"
#include "services/bulletins/feed_bulletin_service.h"
#include "services/bulletins/feed_nmefc_service.h"
#include "services/feed/catalog_feed.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_failure.h"

namespace varnek {
namespace {

using testing::failureOf;
using testing::resultOf;
using testing::waitUntilReady;

// Milliseconds for each single wait, not for a whole test: waits joined by && each get the full 15
// seconds.
constexpr int kNetworkMs = 15'000;

// The demo's stand-in holds no tsunami bulletin in force; this one, from JMA's sample telegram of
// 2011-03-11 (出典：気象庁), gives the reader areas and stations to read.
nlohmann::json tsunamiProduct() {
    // VARNEK_TEST_DATA_ROOT must expand to a string literal, as it is joined to the path at
    // compile time.
    QFile file(
        QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/standin_products/tsunami.jma.json"));
    // Without this check an unopened file would read as empty and surface as a JSON parse error
    // that hides the cause.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("missing tsunami product fixture");
    }
    return nlohmann::json::parse(file.readAll().toStdString());
}

// Whether every stream the stand-in answered was closed by the client.
bool everyStreamClosedByClient(testing::StandinServer& standin, std::size_t expected) {
    // Takes a fresh snapshot per call, so it can be polled. The count is compared first, because
    // with no streams listed yet the loop below would find nothing wrong and return true.
    const nlohmann::json streams = standin.state().at("streams");
    if (streams.size() != expected) {
        return false;
    }
    for (const nlohmann::json& stream : streams) {
        if (stream.at("closedBy") != "client") {
            return false;
        }
    }
    return true;
}

// The real feed client reading the stand-in's product files.
TEST(BulletinStandin, ReadsTheFourScopesAndClosesEachStream) {
    testing::StandinServer standin;
    standin.setProducts({{"tsunami.jma", tsunamiProduct()}});
    testing::StandinFeedSession session(standin, Clock::system());
    FeedBulletinService bulletins(session.catalogFeed());
    FeedNmefcService nmefc(session.catalogFeed());

    // The two fetchNoaa calls count as separate streams, which makes five in all.
    auto tsunami = bulletins.fetchJmaTsunami();
    auto reports = bulletins.fetchJmaReports();
    auto noaa = bulletins.fetchNoaa(false);
    auto noaaAll = bulletins.fetchNoaa(true);
    auto nmefcAlerts = nmefc.fetchAlerts(true);
    ASSERT_TRUE(waitUntilReady(tsunami, kNetworkMs) && waitUntilReady(reports, kNetworkMs) &&
                waitUntilReady(noaa, kNetworkMs) && waitUntilReady(noaaAll, kNetworkMs) &&
                waitUntilReady(nmefcAlerts, kNetworkMs));

    const QList<TsunamiAlert> alerts = resultOf(tsunami);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.front().eventId, QStringLiteral("20110311144640"));
    EXPECT_EQ(alerts.front().areas.front().name, QStringLiteral("岩手県"));
    EXPECT_EQ(alerts.front().stations.front().name, QStringLiteral("宮古"));

    const QList<JmaXmlReport> jmaReports = resultOf(reports);
    ASSERT_EQ(jmaReports.size(), 1);
    EXPECT_EQ(jmaReports.front().maxIntensity, QStringLiteral("7"));
    EXPECT_EQ(jmaReports.front().stations.front().name, QStringLiteral("栗原市築館＊"));

    EXPECT_EQ(resultOf(noaa).messages.size(), 2) << "the cancelled message is dropped";
    EXPECT_EQ(resultOf(noaaAll).messages.size(), 3);
    const QList<TsunamiAlert> nmefcList = resultOf(nmefcAlerts);
    ASSERT_EQ(nmefcList.size(), 8);
    // Passing true to fetchAlerts keeps cancelled entries in the list. With index 2 cancelled,
    // index 6 is the sixth uncancelled one (0, 1, 3, 4, 5, 6).
    EXPECT_TRUE(nmefcList[2].cancelled);
    EXPECT_TRUE(nmefcList[2].regions.isEmpty());
    EXPECT_FALSE(nmefcList[6].regions.isEmpty()) << "the sixth uncancelled warning";
    EXPECT_TRUE(nmefcList[7].regions.isEmpty());

    // The server may notice a close later than the client has its result, hence the polling. The
    // services and the session are still in scope here, so their destruction cannot be what closed
    // the streams.
    ASSERT_TRUE(
        testing::eventually([&] { return everyStreamClosedByClient(standin, 5); }, kNetworkMs));
}

TEST(BulletinStandin, SwitchedOffScopeAndDisposedService) {
    testing::StandinServer standin;
    standin.setProducts({{"tsunami.nmefc", {{"disabled", true}}}});
    testing::StandinFeedSession session(standin, Clock::system());
    FeedBulletinService bulletins(session.catalogFeed());
    FeedNmefcService nmefc(session.catalogFeed());

    auto denied = nmefc.fetchAlerts(true);
    ASSERT_TRUE(waitUntilReady(denied, kNetworkMs));
    EXPECT_EQ(failureOf(denied), QStringLiteral("feed_denied"));

    // tsunami.jma is not disabled in this test, so the session_expired below comes from the
    // disposal and not from the server.
    bulletins.dispose();
    auto disposed = bulletins.fetchJmaTsunami();
    ASSERT_TRUE(waitUntilReady(disposed, kNetworkMs));
    EXPECT_EQ(failureOf(disposed), QStringLiteral("session_expired"));
}

}  // namespace
}  // namespace varnek
