#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/wx_frames.h"

namespace varnek {

class CatalogFeed;

// The frame lists of the typhoon page's radar and satellite overlays, as the feed relays them:
// tile frames of the map's weather tile sources, or georeferenced images carried in the
// resource. Every read answers none when anything goes wrong or no frame came; a read still
// under way when the service goes touches nothing of it.
class WeatherOverlayService {
public:
    // Image texts above this many bytes in all are decoded off the UI loop.
    static constexpr qsizetype kWorkerImageTextBytes = 1 << 20;

    explicit WeatherOverlayService(std::unique_ptr<CatalogFeed> feed);
    // Disposes the feed.
    ~WeatherOverlayService();
    WeatherOverlayService(const WeatherOverlayService&) = delete;
    WeatherOverlayService& operator=(const WeatherOverlayService&) = delete;

    // force reads the scope's ".refresh" form, which the service answers afresh.
    // The global radar composite: 24 frames.
    QCoro::Task<std::optional<WxFrames>> rainViewer(bool force);
    // The JMA nowcast: 12 frames.
    QCoro::Task<std::optional<WxFrames>> jmaNowcast(bool force);
    // The China radar mosaic of the Zhejiang typhoon site: the latest frame.
    QCoro::Task<std::optional<WxFrames>> zjRadar(bool force);
    // The cloud image of the Zhejiang typhoon site: the latest frame.
    QCoro::Task<std::optional<WxFrames>> zjCloud(bool force);
    // One Himawari product: 18 frames.
    QCoro::Task<std::optional<WxFrames>> himawari(HimawariProduct product, bool force);
    // Later reads answer none.
    void dispose();

private:
    QCoro::Task<std::optional<WxFrames>> frames(const QString& kind, int frameCount, bool force);

    std::shared_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
