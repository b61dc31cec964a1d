#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimeZone>

#include <iostream>
#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/shakemap/shakemap_service.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using Json = nlohmann::json;
using testing::resultOf;
using testing::waitUntilReady;

// The budget of one wait, not of the whole test.
constexpr int kShakemapNetworkMs = 15'000;
constexpr qint64 kStandinShakeVersion = 1'699'990'000'000;

// The point is longitude first. The time lies 20,000 seconds before the query's end of
// 1'700'000'000'000, so the event falls inside the searched window.
Json standinEvent() {
    return Json{{"id", "us7000abcd"}, {"time", 1'699'980'000'000}, {"point", {142.4, 38.3}},
                {"magnitude", 7.1},   {"place", "off Miyagi"},     {"alert", "orange"}};
}

// The real feed client reads a search by its input's digest, a detail and one grid scope
// with its synthetic field, which renders to a PNG.
TEST(ShakemapStandin, SearchDetailAndARenderedGrid) {
    testing::StandinServer standin;
    const Json gridScopeData = Json::parse(
        testing::StandinServer::scriptOutput(QStringLiteral("scenarios/shakemap_grid.js"))
            .toStdString());
    // The version here is kStandinShakeVersion written out as text; change both together, or the
    // scope built from the detail no longer matches this product.
    const std::string gridScope = "shake.grid.us7000abcd.1699990000000.mmi.medium";
    standin.setProducts(
        {{"shake.search", {{"inputKeyed", true}, {"data", {{"events", {standinEvent()}}}}}},
         {"shake.detail.us7000abcd",
          {{"data",
            {{"event", standinEvent()}, {"shakemap", {{"version", kStandinShakeVersion}}}}}}},
         {gridScope, {{"data", gridScopeData}}}});
    testing::StandinFeedSession session(standin, Clock::system());
    auto service = makeFeedShakemapService(session.catalogFeed(), Clock::system());

    const ShakemapQuery query =
        shakemapPresetQuery(ShakemapPreset::alerts,
                            QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc()));
    auto search = service->search(query);
    ASSERT_TRUE(waitUntilReady(search, kShakemapNetworkMs));
    const std::optional<QList<ShakemapEvent>> events = resultOf(search);
    ASSERT_TRUE(events) << standin.log().toStdString();
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ(events->front().alert, ShakemapAlert::orange);
    // Taken before the detail is read, so the search's challenge is the sole entry.
    const Json challenges = standin.state().at("challenges");
    ASSERT_EQ(challenges.size(), 1u);
    // Compared as text, so key order and the form 5.0 count too. The start is 31,536,000,000 ms
    // before the end, which is 365 days.
    EXPECT_EQ(
        challenges[0].at("input"),
        R"({"start":1668464000000,"end":1700000000000,"magnitude":5.0,"alert":"orange","byMagnitude":true,"limit":500})");
    EXPECT_TRUE(challenges[0].at("scope").get<std::string>().starts_with("shake.search."));

    auto detailRead = service->fetchDetail(QStringLiteral("us7000abcd"));
    ASSERT_TRUE(waitUntilReady(detailRead, kShakemapNetworkMs));
    const std::optional<ShakemapDetail> detail = resultOf(detailRead);
    ASSERT_TRUE(detail && detail->shakemap);

    // Both reads are started before either is waited for, so they can share one challenge.
    auto gridRead = service->fetchGrid(*detail->shakemap, ShakemapMetric::mmi);
    auto contoursRead = service->fetchContours(*detail->shakemap, ShakemapMetric::mmi);
    ASSERT_TRUE(waitUntilReady(gridRead, kShakemapNetworkMs) &&
                waitUntilReady(contoursRead, kShakemapNetworkMs));
    const std::optional<ShakemapGrid> grid = resultOf(gridRead);
    ASSERT_TRUE(grid);
    EXPECT_EQ(std::make_pair(grid->nx, grid->ny), std::make_pair(300, 200));
    EXPECT_EQ(resultOf(contoursRead).size(), 3);
    int gridChallenges = 0;
    // Held in a local because the loop refers into it; iterating a member of a temporary could
    // leave the reference dangling.
    const Json state = standin.state();
    for (const Json& challenge : state.at("challenges")) {
        gridChallenges += challenge.at("scope") == gridScope ? 1 : 0;
    }
    EXPECT_EQ(gridChallenges, 1) << "the grid and its contours share one read";

    auto rasterDraw = service->renderRaster(*grid);
    ASSERT_TRUE(waitUntilReady(rasterDraw, kShakemapNetworkMs));
    // Bytes that are no PNG give a null image of width 0, so the width check stops the test before
    // any pixel is read.
    const QImage image = QImage::fromData(resultOf(rasterDraw).png, "PNG");
    ASSERT_EQ(image.width(), 600);
    EXPECT_EQ(qAlpha(image.pixel(2, image.height() - 2)), 0) << "the south-west hole";
    // The picture starts at 139 degrees east and spans 6 degrees over 600 pixels: 3.4 / 6 * 600
    // puts the epicentre at about x = 340.
    const QPoint epicentre(int((142.4 - 139.0) / 6.0 * 600), image.height() / 2);
    EXPECT_EQ(qAlpha(image.pixel(epicentre)), 205) << "strong shaking is at full strength";

    std::cerr << standin.log().toStdString();
    // The finished tasks still exist; the service's feed goes with the service all the same.
    service.reset();
    EXPECT_TRUE(testing::eventually([&] { return session.feedsGone(); }));
}

}  // namespace
}  // namespace varnek
