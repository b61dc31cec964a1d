/*
 * Checks how the weather overlay service turns JSON frame lists into image and tile frames.
 * Documents are scripted into a fake catalog feed and read back through the service, and the scope
 * names it asks for are compared with the expected ones. A list is accepted whole or not at all,
 * so one bad frame gives none. The last test uses a list big enough to be decoded on a worker and
 * expects the same result as for a small one.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "services/products/weather/weather_overlay_service.h"
#include "services/products/weather/wx_frames_wire.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;
using testing::resultOf;

constexpr qint64 kFrameMs = 1'719'792'000'000;  // 2024-07-01T00:00:00Z

// An image frame: its source is null and it has no zoom, but it has one picture with its bounds.
json imageFrame(const std::string& base64) {
    return {{"at", kFrameMs},
            {"tileSource", nullptr},
            {"images",
             {{{"bytes", base64},
               {"south", 20.0},
               {"west", 110.0},
               {"north", 40.0},
               {"east", 130.0}}}}};
}

// A tile frame: the source starts with "wx-", a zoom is given, and there is no images key. Its
// time is ten minutes after the image frame's.
json tileFrame() {
    return {{"at", kFrameMs + 600'000}, {"tileSource", "wx-nowcast"}, {"zoom", 10}};
}

// Reads any document through the cloud scope. The 1 in that scope is the count asked for and does
// not limit the answer: the first test gets two frames back through it.
std::optional<WxFrames> framesOf(const json& data) {
    auto feed = std::make_unique<FakeCatalogFeed>();
    feed->script(QStringLiteral("weather.zj-cloud.1"), {FakeCatalogFeed::resource(data)});
    WeatherOverlayService service(std::move(feed));
    auto read = service.zjCloud(false);
    EXPECT_TRUE(testing::waitUntilReady(read)) << "a large list is decoded on a worker";
    return resultOf(read);
}

TEST(WeatherOverlayService, ReadsImageAndTileFrames) {
    const std::optional<WxFrames> frames =
        framesOf({{"frames", {imageFrame("iVBORw0="), tileFrame()}}, {"attribution", "浙江水利"}});
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->attribution, QStringLiteral("浙江水利"));
    ASSERT_EQ(frames->frames.size(), 2);
    const WxFrame& image = frames->frames[0];
    EXPECT_EQ(image.time, QDateTime::fromMSecsSinceEpoch(kFrameMs, QTimeZone::utc()));
    EXPECT_FALSE(image.tileSource);
    EXPECT_FALSE(image.zoom);
    ASSERT_TRUE(image.images);
    ASSERT_EQ(image.images->size(), 1);
    // Eight base64 characters with one padding sign hold five bytes; the length is passed so that
    // exactly five are compared.
    EXPECT_EQ(image.images->front().bytes, QByteArray("\x89PNG\x0d", 5));
    EXPECT_EQ(image.images->front().north, 40.0);
    const WxFrame& tile = frames->frames[1];
    EXPECT_EQ(tile.tileSource, QStringLiteral("wx-nowcast"));
    EXPECT_EQ(tile.zoom, 10);
    EXPECT_FALSE(tile.images);
}

TEST(WeatherOverlayService, OneBadFrameOrNoFrameMakesTheListNone) {
    json noZoom = tileFrame();
    noZoom.erase("zoom");
    // A source without the "wx-" prefix makes this an image frame, and as it has no images it is
    // refused. The next variant has the same source with images and is accepted.
    json foreignSource = tileFrame();
    foreignSource["tileSource"] = "nowcast";
    json foreignWithImages = imageFrame("iVBORw0=");
    foreignWithImages["tileSource"] = "nowcast";
    // Each document has one fault. The foreign character case keeps the length at eight, so it
    // fails for the character and not for the padding.
    const std::pair<json, const char*> refused[] = {
        {{{"frames", {noZoom}}, {"attribution", "JMA"}}, "a tile frame without zoom"},
        {{{"frames", {foreignSource}}, {"attribution", "JMA"}}, "an image frame without images"},
        {{{"frames", json::array()}, {"attribution", "JMA"}}, "no frame"},
        {{{"frames", {imageFrame("iVBORw0")}}, {"attribution", "JMA"}}, "base64 without padding"},
        {{{"frames", {imageFrame("iVBO*w0=")}}, {"attribution", "JMA"}}, "a foreign character"},
        {{{"frames", {tileFrame()}}}, "no attribution"},
        {{{"frames", {tileFrame(), {{"tileSource", "wx-nowcast"}, {"zoom", 9}}}},
          {"attribution", "JMA"}},
         "a frame without time"},
    };
    for (const auto& [data, why] : refused) {
        SCOPED_TRACE(why);
        EXPECT_EQ(framesOf(data), std::nullopt);
    }
    const std::optional<WxFrames> read =
        framesOf({{"frames", {foreignWithImages}}, {"attribution", "JMA"}});
    ASSERT_TRUE(read) << "any source but a \"wx-\" one is an image frame";
    // The foreign source name is dropped and does not reach the caller.
    EXPECT_FALSE(read->frames.front().tileSource);
}

TEST(WeatherOverlayService, ScopesAndFrameCounts) {
    // The count is brought into the range 1 to 72: 0 becomes 1 and 100 becomes 72.
    EXPECT_EQ(wx_frames_wire::weatherScope(QStringLiteral("nowcast"), 0, false),
              QStringLiteral("weather.nowcast.1"));
    EXPECT_EQ(wx_frames_wire::weatherScope(QStringLiteral("nowcast"), 100, false),
              QStringLiteral("weather.nowcast.72"));

    auto feed = std::make_unique<FakeCatalogFeed>();
    FakeCatalogFeed* raw = feed.get();
    WeatherOverlayService service(std::move(feed));
    // The calls are wrapped in functions so that each read begins inside the loop, in this order;
    // the scope list below depends on it.
    const std::function<QCoro::Task<std::optional<WxFrames>>()> reads[] = {
        [&] { return service.rainViewer(true); },
        [&] { return service.jmaNowcast(false); },
        [&] { return service.zjRadar(false); },
        [&] { return service.zjCloud(true); },
        [&] { return service.himawari(HimawariProduct::waterVapor, false); },
    };
    for (const auto& read : reads) {
        auto task = read();
        EXPECT_EQ(resultOf(task), std::nullopt) << "a stream without a resource";
    }
    // The service itself picks the count for each product, such as 24 or 18. The suffix .refresh
    // follows the flag, here for the first and fourth reads.
    EXPECT_EQ(raw->scopes(), (QStringList{QStringLiteral("weather.rainviewer.24.refresh"),
                                          QStringLiteral("weather.nowcast.12"),
                                          QStringLiteral("weather.zj-radar.1"),
                                          QStringLiteral("weather.zj-cloud.1.refresh"),
                                          QStringLiteral("weather.himawari-waterVapor.18")}));
}

TEST(WeatherOverlayService, LargeImageListsReadTheSameOffTheUiLoop) {
    // Three frames of 400 KiB of image text each: past the worker's threshold in all only.
    QByteArray picture(300 * 1024, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i) {
        // Multiplying by 7 runs through all 256 byte values before repeating, so a lost or shifted
        // byte changes the result.
        picture[i] = char(i * 7 + 3);
    }
    const std::string base64 = picture.toBase64().toStdString();
    json frames = json::array();
    for (int i = 0; i < 3; ++i) {
        frames.push_back(imageFrame(base64));
    }
    const json data = {{"frames", frames}, {"attribution", "Himawari"}};
    // Guards the test itself: if the threshold is raised above this size, it fails here instead of
    // silently testing the small path.
    ASSERT_GT(wx_frames_wire::imageTextBytes(data), WeatherOverlayService::kWorkerImageTextBytes);

    auto feed = std::make_unique<FakeCatalogFeed>();
    feed->script(QStringLiteral("weather.himawari-infrared.18"), {FakeCatalogFeed::resource(data)});
    WeatherOverlayService service(std::move(feed));
    auto read = service.himawari(HimawariProduct::infrared, false);
    ASSERT_TRUE(testing::waitUntilReady(read));
    const std::optional<WxFrames> decoded = resultOf(read);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->frames.size(), 3);
    // The last frame is compared, so the list must be decoded to its end.
    EXPECT_EQ(decoded->frames[2].images->front().bytes, picture);

    json broken = data;
    // Dropping one character leaves 409,599, which is no multiple of four, so the third picture is
    // not valid base64.
    broken["frames"][2]["images"][0]["bytes"] = base64.substr(1);
    EXPECT_EQ(framesOf(broken), std::nullopt) << "a worker's failure answers none as well";
}

}  // namespace
}  // namespace varnek
