/*
 * Loads the frame lists of the weather overlays. Each public read only picks a kind and a frame
 * count; frames turns them into a scope, opens its resources and passes them to readFrames, which
 * decodes the JSON in place or on a worker, depending on its size. readFrames is a free function
 * holding its own share of the feed, so it needs nothing from the service once started.
 */
#include "services/products/weather/weather_overlay_service.h"

#include <qcoro/qcorofuture.h>

#include "io/enum_names.h"
#include "services/bulletins/large_read.h"
#include "services/bulletins/scope_data.h"
#include "services/feed/catalog_feed.h"
#include "services/products/product_answer.h"
#include "services/products/weather/wx_frames_wire.h"

namespace varnek {
namespace {

// These counts lie within the 1 to 72 that weatherScope clamps to, so they reach the scope
// unchanged, as in "weather.nowcast.12".
constexpr int kRainViewerFrames = 24;
constexpr int kNowcastFrames = 12;
constexpr int kZhejiangFrames = 1;
constexpr int kHimawariFrames = 18;

// Large image lists are decoded on a worker; the answer is the same either way.
QCoro::Task<WxFrames> readFrames(std::shared_ptr<CatalogFeed> feed,
                                 QCoro::AsyncGenerator<FeedResource> stream) {
    std::optional<nlohmann::json> data = co_await streamData(std::move(stream));
    // The feed is needed only while the stream is read; giving up this share now keeps a long
    // decode from prolonging the feed's life.
    feed.reset();
    // The limit is inclusive: 1048576 bytes of image text are still decoded here, one more goes to
    // the worker. The size must be taken before data is moved away below.
    if (wx_frames_wire::imageTextBytes(data) <= WeatherOverlayService::kWorkerImageTextBytes) {
        co_return wx_frames_wire::framesFromFeed(data);
    }
    auto read = co_await large_read::onWorker(std::move(data), &wx_frames_wire::framesFromFeed);
    co_return read.take();
}

}  // namespace

WeatherOverlayService::WeatherOverlayService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

WeatherOverlayService::~WeatherOverlayService() {
    m_feed->dispose();
}

QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::rainViewer(bool force) {
    return frames(QStringLiteral("rainviewer"), kRainViewerFrames, force);
}

QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::jmaNowcast(bool force) {
    return frames(QStringLiteral("nowcast"), kNowcastFrames, force);
}

QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::zjRadar(bool force) {
    return frames(QStringLiteral("zj-radar"), kZhejiangFrames, force);
}

QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::zjCloud(bool force) {
    return frames(QStringLiteral("zj-cloud"), kZhejiangFrames, force);
}

// The product's enum name becomes part of the scope, so changing such a name changes what is
// requested from the feed.
QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::himawari(HimawariProduct product,
                                                                     bool force) {
    return frames(QStringLiteral("himawari-") + enumName(product).toString(), kHimawariFrames,
                  force);
}

void WeatherOverlayService::dispose() {
    m_feed->dispose();
}

QCoro::Task<std::optional<WxFrames>> WeatherOverlayService::frames(const QString& kind,
                                                                   int frameCount, bool force) {
    const QString scope = wx_frames_wire::weatherScope(kind, frameCount, force);
    return product_answer::orNone(scope, readFrames(m_feed, m_feed->resources(scope)));
}

}  // namespace varnek
