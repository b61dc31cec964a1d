// The typhoon page on the stand-in's products built from the public best tracks: 2018's JEBI
// (typhoon_page) at a point with wind radii, its forecast and landfall flags, the same with the
// Himawari infrared frames under the track, drawn by an in-process tile stand-in, and their
// playback panel (typhoon_playback), and the page when no typhoon is active or recent
// (typhoon_page_empty). No basemap: the policy leaves none.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "map/kit/widget/map_widget.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/tile_client_provider.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/feed/catalog_feed.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "tile_standin.h"
#include "ui/detail/modal_sheet.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "ui/typhoon/typhoon_page.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// JEBI at 2018-09-03 12:00 UTC: a typhoon with force-7 and force-10 radii and a day's forecast.
constexpr LatLng kJebiShown{28.6, 132.6};

class ProductFilesAccount final : public CloudAccount {
public:
    ProductFilesAccount(ProviderScope& scope, Clock& clock, QHash<QString, nlohmann::json> answers)
        : CloudAccount(scope.read(cloudApiProvider), clock, std::make_shared<MemorySecureStore>()),
          m_clock(clock),
          m_answers(std::move(answers)) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        return std::make_unique<ProductFilesFeed>(m_clock.nowMs(), m_answers);
    }

private:
    Clock& m_clock;
    QHash<QString, nlohmann::json> m_answers;
};

// Weather tiles drawn by an in-process tile stand-in, through a tile client trusting it only.
class WeatherTilesNearby {
public:
    WeatherTilesNearby()
        : m_identity(tile_standin::TileStandinIdentity::throwaway()), m_tiles(m_identity) {}

    std::unique_ptr<TileClient> client(Clock& clock) {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates({m_identity.certificate});
        auto made = std::make_unique<TileClient>(
            clock, std::make_unique<NetworkHttpClient>(trust),
            TileHosts{.jma = m_tiles.authority(), .radar = m_tiles.authority()}, m_cache.path());
        m_client = made.get();
        return made;
    }
    bool idle() const {
        return m_client == nullptr || (m_client->activeJobs() == 0 && m_client->queuedJobs() == 0);
    }

private:
    tile_standin::TileStandinIdentity m_identity;
    tile_standin::TileStandin m_tiles;
    QTemporaryDir m_cache;
    TileClient* m_client = nullptr;
};

// The page with the scope it reads, which goes after it.
class TyphoonPageWithScope : public QWidget {
public:
    TyphoonPageWithScope(Clock& clock, QHash<QString, nlohmann::json> answers,
                         std::optional<LatLng> shown,
                         std::shared_ptr<WeatherTilesNearby> weather = {})
        : m_weather(std::move(weather)), m_shown(shown) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope.overrideWith(cloudAccountProvider, [&clock, answers](ProviderScope& scope) {
            return std::make_unique<ProductFilesAccount>(scope, clock, answers);
        });
        if (m_weather) {
            m_scope.overrideWith(tileClientProvider, [this, &clock](ProviderScope&) {
                return m_weather->client(clock);
            });
        }
        CloudPolicy policy;
        policy.disabledFeatures.insert(QStringLiteral("map"));
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new TyphoonPage(m_scope, this);
        column->addWidget(m_page);
    }
    ~TyphoonPageWithScope() override { delete m_page; }

protected:
    // The camera fits the track once the map is shown; then the point is chosen as a tap would.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_shown) {
            Q_EMIT m_page->mapWidget().tapped({}, *m_shown);
        }
        if (m_weather) {
            showSatellite();
        }
    }

private:
    // Chosen in the layer sheet as a user would, which then closes; shown once every tile and
    // the frame list have come.
    void showSatellite() {
        m_page->findChild<QAbstractButton*>(QStringLiteral("typhoonLayers"))->click();
        m_page->layerSheet()->callbacks().onKind(WxKind::satellite);
        m_page->layerSheet()->window()->close();
        // The tiles of a frame are asked for as the map places them, after the list came.
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 500 && waited.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (m_page->state().overlayLoading || !m_weather->idle()) {
                quiet.restart();
            }
        }
    }

    std::shared_ptr<WeatherTilesNearby> m_weather;
    ProviderScope m_scope;
    TyphoonPage* m_page;
    std::optional<LatLng> m_shown;
};

// Eighteen infrared frames ten minutes apart, the latest five minutes before the moment shown.
nlohmann::json infraredFrames(qint64 nowMs) {
    constexpr qint64 kStepMs = 600'000;
    nlohmann::json frames = nlohmann::json::array();
    for (int i = 0; i < 18; ++i) {
        const qint64 at = nowMs - 300'000 - (17 - i) * kStepMs;
        const QString stamp = QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc())
                                  .toString(QStringLiteral("yyyyMMddHHmmss"));
        frames.push_back({{"at", at},
                          {"tileSource", ("wx-himawari-infrared-" + stamp).toStdString()},
                          {"zoom", 5}});
    }
    return {{"frames", frames}, {"attribution", "気象庁 ひまわり"}};
}

nlohmann::json jebiBrief() {
    return nlohmann::json::array({{{"id", "201821"},
                                   {"name", "JEBI"},
                                   {"enName", nullptr},
                                   {"start", 1535306400000},
                                   {"end", 1536303600000},
                                   {"isActive", false}}});
}

const GalleryRegistration kTyphoonPage{
    QStringLiteral("typhoon_page"), QSize(1000, 760), [](const GalleryContext& context) {
        return std::make_unique<TyphoonPageWithScope>(
            context.clock,
            QHash<QString, nlohmann::json>{{QStringLiteral("typhoon.active"), jebiBrief()}},
            kJebiShown);
    }};

const GalleryRegistration kTyphoonPagePlayback{
    QStringLiteral("typhoon_playback"), QSize(1000, 760), [](const GalleryContext& context) {
        return std::make_unique<TyphoonPageWithScope>(
            context.clock,
            QHash<QString, nlohmann::json>{{QStringLiteral("typhoon.active"), jebiBrief()},
                                           {QStringLiteral("weather.himawari-infrared.18"),
                                            infraredFrames(context.clock.nowMs())}},
            kJebiShown, std::make_shared<WeatherTilesNearby>());
    }};

const GalleryRegistration kEmptyRegistration{
    QStringLiteral("typhoon_page_empty"), QSize(1000, 760), [](const GalleryContext& context) {
        const nlohmann::json none = nlohmann::json::array();
        return std::make_unique<TyphoonPageWithScope>(
            context.clock,
            QHash<QString, nlohmann::json>{{QStringLiteral("typhoon.active"), none},
                                           {QStringLiteral("typhoon.year.2024"), none},
                                           {QStringLiteral("typhoon.year.2023"), none}},
            std::nullopt);
    }};

}  // namespace
}  // namespace varnek::gallery
