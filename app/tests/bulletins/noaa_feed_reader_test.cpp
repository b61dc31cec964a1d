/*
 * Checks how the bulletin service reads NOAA tsunami messages from the data of a fake catalog
 * feed. The builders produce one complete valid message, and the tests wrap such messages in a
 * resource, fetch them and compare the result. One test covers the values read and the filter for
 * cancelled messages. The other breaks a single field at a time and expects the whole fetch to
 * fail, which makes the builders' defaults part of the test: they must stay valid.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "services/bulletins/feed_bulletin_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;

constexpr qint64 kIssued = 1'767'225'600'000;  // 2026-01-01T00:00:00Z

// The arrival time is 30 minutes after the issue time. The null fields show which values may be
// unknown without failing the read. The segment ID has to match the ID of a segment in the message
// that holds the site.
json site(qint64 segmentId) {
    return {{"name", "Kodiak"},
            {"region", "Alaska"},
            {"lat", 57.79},
            {"lon", -152.4},
            {"eta", kIssued + 1'800'000},
            {"etaText", ""},
            {"observedMaxFeet", nullptr},
            {"observedAt", nullptr},
            {"predictedMaxFeet", 3.2},
            {"isDart", false},
            {"inAlertZone", true},
            {"segmentId", segmentId}};
}

// The flag changes the level and the cancelled field together so that they agree; the segment
// keeps its warning level either way. The latitude is a whole number on purpose, as the reader has
// to accept that for a decimal field.
json message(const std::string& eventId, bool cancelled) {
    return {{"center", "ntwc"},
            {"product", "TSUWCA"},
            {"eventId", eventId},
            {"bulletin", 2},
            {"issuedAt", kIssued},
            {"level", cancelled ? "cancelled" : "warning"},
            {"cancelled", cancelled},
            {"isFinal", false},
            {"status", "actual"},
            {"originTime", nullptr},
            {"magnitude", 7.8},
            {"magnitudeType", "Mwp"},
            {"lat", 55},
            {"lon", -158.5},
            {"location", "South of the Alaska Peninsula"},
            {"segments",
             {{{"level", "warning"},
               {"id", 1},
               {"zones", {"AKZ191", "AKZ185"}},
               {"headline", ""},
               {"description", ""},
               {"startName", "Hinchinbrook Entrance"},
               {"endName", "Unimak Pass"},
               {"vtecAction", "NEW"}}}},
            {"forecastSites", {site(1)}},
            {"observations", json::array()},
            {"countries", json::array()},
            {"headline", "Tsunami Warning in effect"},
            {"text", "A tsunami warning is in effect."},
            {"bulletinUrl", "https://example.invalid/TSUWCA.txt"},
            {"capUrl", ""},
            {"energyMapUrl", ""},
            {"travelTimeMapUrl", ""},
            {"noThreat", false}};
}

// The service is stored in the caller's pointer so that it outlives this function and is still
// there when the returned task is used. Each call replaces the earlier service, so take the result
// of one fetch before starting the next.
QCoro::Task<NoaaFetch> fetch(std::unique_ptr<FeedBulletinService>& service, const json& data,
                             bool includeCancelled) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    feed->script(QStringLiteral("tsunami.noaa"), {FakeCatalogFeed::resource(data)});
    service = std::make_unique<FeedBulletinService>(std::move(feed));
    return service->fetchNoaa(includeCancelled);
}

// The resource time is 90 seconds after the issue time, so a mix-up of the two would show.
json resource(json messages) {
    return {{"at", kIssued + 90'000}, {"messages", std::move(messages)}};
}

TEST(NoaaReader, ReadsMessagesAndDropsCancelledOnesUnlessAsked) {
    const json data = resource({message("a", false), message("b", true)});
    std::unique_ptr<FeedBulletinService> service;
    auto withoutCancelled = fetch(service, data, false);
    const NoaaFetch active = resultOf(withoutCancelled);
    EXPECT_EQ(active.at, kIssued + 90'000);
    ASSERT_EQ(active.messages.size(), 1);
    const NoaaTsunamiMessage& m = active.messages.front();
    // The key is built from the center and the event ID: ntwc and a become PAAQ-a.
    EXPECT_EQ(m.eventKey(), QStringLiteral("PAAQ-a"));
    EXPECT_EQ(m.issuedAt.toMSecsSinceEpoch(), kIssued);
    EXPECT_EQ(m.lat, 55.0);
    ASSERT_EQ(m.segments.size(), 1);
    EXPECT_EQ(m.segments.front().breakpointText(),
              QStringLiteral("Hinchinbrook Entrance → Unimak Pass"));
    ASSERT_EQ(m.forecastSites.size(), 1);
    EXPECT_EQ(m.forecastSites.front().eta->toMSecsSinceEpoch(), kIssued + 1'800'000);
    EXPECT_EQ(m.forecastSites.front().segmentId, 1);

    auto withCancelled = fetch(service, data, true);
    const NoaaFetch all = resultOf(withCancelled);
    ASSERT_EQ(all.messages.size(), 2);
    EXPECT_TRUE(all.messages[1].cancelled);
    EXPECT_EQ(all.messages[1].level, NoaaLevel::cancelled);
}

TEST(NoaaReader, OneBrokenRuleFailsEveryMessage) {
    // Each case changes one field of a valid message. An empty failure text marks a change the
    // reader must accept, such as the status unknown or a null depth. Names are case-sensitive,
    // which is why NTWC and Warning are refused.
    const std::vector<std::pair<std::function<void(json&)>, const char*>> cases = {
        {[](json& m) { m["center"] = "NTWC"; }, "center is not a NoaaCenter name"},
        {[](json& m) { m["status"] = "draft"; }, "status is not a NoaaStatus name"},
        {[](json& m) { m["status"] = "unknown"; }, ""},
        {[](json& m) { m["level"] = "Warning"; }, "level is not a NoaaLevel name"},
        {[](json& m) { m["segments"][0]["level"] = "none"; }, "level is not a NoaaLevel name"},
        {[](json& m) { m["bulletin"] = 2.0; }, "bulletin is not an integer"},
        {[](json& m) { m["isFinal"] = nullptr; }, "isFinal is missing"},
        {[](json& m) { m["expires"] = 8'640'000'000'000'001; }, "expires is out of range"},
        {[](json& m) { m["forecastSites"][0]["eta"] = -8'640'000'000'000'001; },
         "eta is out of range"},
        {[](json& m) { m["forecastSites"][0].erase("inAlertZone"); }, "inAlertZone is missing"},
        {[](json& m) { m["segments"][0]["startLat"] = "60"; }, "startLat is not a number"},
        {[](json& m) { m["depthKm"] = nullptr; }, ""},
        {[](json& m) {
             // The brackets in the expected text stand for an element of the list, as the list
             // itself is valid and its second entry is not.
             m["countries"] = {"CHILE", nullptr};
         },
         "countries[] is not a text"},
    };
    for (const auto& [change, failure] : cases) {
        SCOPED_TRACE(failure);
        // A fresh message for each case keeps the changes from piling up.
        json broken = message("b", true);
        change(broken);
        std::unique_ptr<FeedBulletinService> service;
        // The broken message is a cancelled one: it fails the read even when it would be dropped.
        auto read = fetch(service, resource({message("a", false), broken}), false);
        EXPECT_EQ(failureOf(read), QString::fromUtf8(failure));
    }
    std::unique_ptr<FeedBulletinService> service;
    // These two break the wrapper and not a message: first the resource time is left out, then a
    // list takes the place of the object.
    auto noTime = fetch(service, json{{"messages", json::array()}}, true);
    EXPECT_EQ(failureOf(noTime), QStringLiteral("at is missing"));
    auto list = fetch(service, json::array(), true);
    EXPECT_EQ(failureOf(list), QStringLiteral("data is not an object"));
}

}  // namespace
}  // namespace varnek
