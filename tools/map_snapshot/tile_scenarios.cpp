/*
 * Renders three named scenes to images: a street basemap, the same map under a weather overlay,
 * and the map when its tile requests are refused. render() builds one TileMap, which holds an
 * in-process tile server, the client, the scene and the widget, and passes it to the scenario
 * function for the name. That function pumps the event loop until the layers settle, then grabs
 * the widget. A wait that runs out gives no image.
 */
#include "tile_scenarios.h"

#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/basemap/street_basemap.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "map/tiles/tile_client.h"
#include "map_scenario.h"
#include "net/network_http_client.h"
#include "tile_standin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace varnek {
namespace {

constexpr int kTileSettleTimeoutMs = 30'000;
// The basemap's chip waits 2 s of total failure; the scenario runs the clock past it.
constexpr int kOfflineRunMs = 2'500;
const QString kNowcastFrame = QStringLiteral("wx-nowcast-20250101120000");

bool waitForTiles(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A kit map at the scenario's camera with a street basemap served by an
// in-process stand-in; the steps of each scenario run on it.
struct TileMap {
    TileMap(const MapScenario& scenario, Clock& clock, QSize size, bool refuseEveryTile)
        : identity(tile_standin::TileStandinIdentity::throwaway()),
          standin(identity),
          controller(MapCamera(scenario.camera
                                   ? LatLng{scenario.camera->centerLat, scenario.camera->centerLon}
                                   : LatLng{39.9, 116.4},
                               scenario.camera ? scenario.camera->zoom : 15.0, QSizeF(size)),
                     2.0, 18.0),
          widget(scene, controller, clock) {
        // Comes before the basemap is created, so that even its first request gets the 503.
        if (refuseEveryTile) {
            standin.setAnswer({.status = 503});
        }
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates({identity.certificate});
        const QString host = standin.authority();
        client = std::make_unique<TileClient>(clock, std::make_unique<NetworkHttpClient>(trust),
                                              TileHosts{.street = host, .jma = host, .radar = host},
                                              cache.path());
        scene.setBackground(QColor(0x10, 0x16, 0x1C));
        widget.resize(size);
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.show();
        basemap =
            std::make_unique<StreetBasemap>(scene, controller, clock, *client, 18.0, 2.0, widget);
    }

    bool settled(const TileLayer& layer) {
        if (!waitForTiles([&layer] { return layer.isSettled(); }, kTileSettleTimeoutMs)) {
            std::fprintf(stderr, "the tiles did not arrive in %d s\n", kTileSettleTimeoutMs / 1000);
            return false;
        }
        QCoreApplication::processEvents();
        return true;
    }

    // Order matters here: the server copies identity, and the widget takes scene and controller,
    // so those are declared first. client and basemap come last and are destroyed first, while
    // what they were built on still exists.
    tile_standin::TileStandinIdentity identity;
    tile_standin::TileStandin standin;
    QTemporaryDir cache;
    MapScene scene;
    MapController controller;
    MapWidget widget;
    std::unique_ptr<TileClient> client;
    std::unique_ptr<StreetBasemap> basemap;
};

std::optional<QImage> basemapScenario(TileMap& map) {
    if (!map.settled(map.basemap->tileLayer())) {
        return std::nullopt;
    }
    return map.widget.grab().toImage();
}

std::optional<QImage> weatherScenario(TileMap& map) {
    UpstreamWeatherTiles weather(*map.client, map.scene, map.controller);
    weather.setFrames({{.sourceId = kNowcastFrame, .frameZoom = 10, .opacity = 0.6}});
    // The two waits run one after the other, each with its own 30 s limit. The overlay is a local
    // object, so the grab has to happen before this function returns.
    if (!map.settled(map.basemap->tileLayer()) || !map.settled(*weather.layerOf(kNowcastFrame))) {
        return std::nullopt;
    }
    return map.widget.grab().toImage();
}

std::optional<QImage> offlineScenario(TileMap& map) {
    if (!map.settled(map.basemap->tileLayer())) {
        return std::nullopt;
    }
    // A pause that keeps events flowing: the condition turns true after 2.5 s, well inside the 5 s
    // limit, so the result is not checked.
    QDeadlineTimer run(kOfflineRunMs);
    waitForTiles([&run] { return run.hasExpired(); }, kOfflineRunMs * 2);
    if (!map.basemap->chipShown()) {
        std::fprintf(stderr, "the basemap's retry chip did not show\n");
        return std::nullopt;
    }
    return map.widget.grab().toImage();
}

}  // namespace

namespace tile_scenarios {

bool handles(const QString& name) {
    return name == QLatin1String("basemap") || name == QLatin1String("weather") ||
           name == QLatin1String("basemap-offline");
}

std::optional<QImage> render(const QString& name, const MapScenario& scenario, Clock& clock,
                             QSize size) {
    const bool offline = name == QLatin1String("basemap-offline");
    TileMap map(scenario, clock, size, offline);
    if (offline) {
        return offlineScenario(map);
    }
    if (name == QLatin1String("weather")) {
        return weatherScenario(map);
    }
    // Names not tested above end up here too; handles() is the check for valid names.
    return basemapScenario(map);
}

}  // namespace tile_scenarios
}  // namespace varnek
