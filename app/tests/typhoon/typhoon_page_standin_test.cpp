#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "clock/clock.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/tile_client_provider.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/log_capture.h"
#include "support/scope_clock.h"
#include "support/servers/standin_server.h"
#include "support/virtual_clock.h"
#include "tile_standin.h"
#include "ui/detail/round_button.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "ui/typhoon/typhoon_page.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// Limit for each wait in this file: replies cross a real network stack and take real time, even
// where the page runs on a virtual clock.
constexpr int kStandinMs = 30'000;

// An account whose feeds are real feed clients of one stand-in session.
class StandinAccount final : private testing::UnreachableApi, public CloudAccount {
public:
    // UnreachableApi stands first in the base list, so it is fully constructed when CloudAccount's
    // constructor receives api. Keep the bases in that order.
    explicit StandinAccount(testing::StandinFeedSession& session)
        : CloudAccount(UnreachableApi::api, Clock::system(), std::make_shared<MemorySecureStore>()),
          m_session(session) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override { return m_session.catalogFeed(); }

private:
    // Borrowed: the session has to outlive the account, so the tests declare it before the
    // ProviderScope.
    testing::StandinFeedSession& m_session;
};

bool asked(testing::StandinServer& standin, const std::string& scope) {
    // Held in a local because the loop walks a reference into it; looping over a temporary's
    // element could leave that reference dangling.
    const nlohmann::json state = standin.state();
    for (const nlohmann::json& stream : state["streams"]) {
        // A stream without a scope reads as an empty string and so matches no named scope.
        if (stream.value("scope", std::string()) == scope) {
            return true;
        }
    }
    return false;
}

// The page through real feed clients, on the stand-in's products built from the best tracks.
TEST(TyphoonPageStandin, OpensTheFirstActiveTyphoonRefreshesFreshAndClearsWhenPaused) {
    testing::InterfaceLanguage english(u"en"_s);
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    ProviderScope scope;
    scope.overrideWith(cloudAccountProvider, [&session](ProviderScope&) {
        return std::make_unique<StandinAccount>(session);
    });
    {
        TyphoonPage page(scope);
        ASSERT_TRUE(
            testing::eventually([&] { return page.state().typhoon.has_value(); }, kStandinMs));
        EXPECT_EQ(page.state().selected->id, u"2025EP"_s);
        EXPECT_EQ(page.state().typhoon->name, u"KIKO"_s);
        EXPECT_EQ(page.state().briefs.size(), 3);
        EXPECT_EQ(page.state().pointIndex, page.state().typhoon->points.size() - 1);

        QTest::mouseClick(page.findChild<IconButton*>(u"typhoonRefresh"_s), Qt::LeftButton);
        // The typhoon from the first load may still be in the state while the refresh runs, so its
        // presence alone would not show that the refresh has ended.
        ASSERT_TRUE(testing::eventually(
            [&] { return !page.state().busy() && page.state().typhoon.has_value(); }, kStandinMs));
        EXPECT_TRUE(asked(standin, "typhoon.active.refresh"));
        EXPECT_TRUE(asked(standin, "typhoon.track.2025EP.refresh"));

        CloudPolicy paused;
        paused.disabledSources.insert(u"typhoonTracks"_s);
        // The checks that follow do not wait: the page has to clear itself within this call.
        scope.read(cloudProvider).setState(CloudState{paused, true, true, false});
        EXPECT_FALSE(page.state().typhoon.has_value());
        EXPECT_TRUE(page.state().briefs.isEmpty());
        EXPECT_FALSE(page.state().busy());
    }
    ASSERT_TRUE(testing::eventually([&] { return session.feedsGone(); }, kStandinMs));
}

// Rain radar through the real feed client and the real tile client: the 24 frames play, every
// step shows a frame whose tiles were all asked for during the step before, and a frame whose
// tiles answer 404 costs that frame only.
TEST(TyphoonPageStandin, RainRadarPlaysFramesWhoseTilesCameAStepAheadAndOutlivesABrokenFrame) {
    testing::InterfaceLanguage english(u"en"_s);
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    // Drives the page's scope and the tile client, so playback steps come from clock.advance; the
    // feed session stays on the system clock.
    testing::VirtualClock clock;
    QTemporaryDir cacheDir;
    const auto identity = tile_standin::TileStandinIdentity::throwaway();
    tile_standin::TileStandin tiles(identity);
    // Borrowed from the provider, and null until the factory below has run, hence the null test in
    // settled.
    TileClient* client = nullptr;
    ProviderScope scope;
    testing::useClock(scope, clock);
    scope.overrideWith(cloudAccountProvider, [&session](ProviderScope&) {
        return std::make_unique<StandinAccount>(session);
    });
    scope.overrideWith(tileClientProvider, [&](ProviderScope&) {
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates({identity.certificate});
        auto made = std::make_unique<TileClient>(
            clock, std::make_unique<NetworkHttpClient>(trust),
            TileHosts{.jma = tiles.authority(), .radar = tiles.authority()}, cacheDir.path());
        client = made.get();
        return made;
    });
    CloudPolicy noTracks;
    noTracks.disabledSources.insert(u"typhoonTracks"_s);
    scope.read(cloudProvider).setState(CloudState{noTracks, true, true, false});
    testing::LogCapture log;
    {
        TyphoonPage page(scope);
        page.resize(900, 700);
        page.show();
        page.findChild<RoundButton*>(u"typhoonLayers"_s)->click();
        const TyphoonLayerCallbacks& sheet = page.layerSheet()->callbacks();
        sheet.onRadarSource(WxRadarSource::rainViewer);
        sheet.onKind(WxKind::radar);
        ASSERT_TRUE(
            testing::eventually([&] { return page.state().frameCount() == 24; }, kStandinMs));
        QList<QByteArray> framePaths;
        for (const WxFrame& frame : *page.state().frames) {
            // Takes what follows the last dash: a source ending in "-123" gives "/v2/radar/123/".
            // The closing slash keeps one frame's prefix from matching a longer number that begins
            // alike.
            framePaths.append("/v2/radar/" + frame.tileSource->section(u'-', -1).toLatin1() + '/');
        }
        constexpr int kBroken = 5;
        tiles.setAnswerForPrefix(framePaths[kBroken], tile_standin::TileAnswer{.status = 404});
        const auto requestsFor = [&](int frame) {
            return std::ranges::count_if(tiles.requests(), [&](const auto& request) {
                return request.target.startsWith(framePaths[frame]);
            });
        };
        // Idle on both ends: no job running or queued in the client and no request open at the
        // server, so the counts read afterwards hold still.
        const auto settled = [&] {
            return client != nullptr && client->activeJobs() == 0 && client->queuedJobs() == 0 &&
                   tiles.concurrentRequests() == 0;
        };

        QTest::mouseClick(page.findChild<IconButton*>(u"typhoonPlay"_s), Qt::LeftButton);
        ASSERT_TRUE(page.state().playing);
        // 24 steps show each frame once, and the last two repeat frames already played. The modulo
        // takes frame 23 on to frame 0, so the run crosses the wrap wherever it starts.
        for (int step = 0; step < 26; ++step) {
            const int next = int((page.state().frameIndex + 1) % 24);
            // The broken frame passes this wait too, because a request answered with 404 still
            // counts as asked.
            ASSERT_TRUE(
                testing::eventually([&] { return requestsFor(next) > 0 && settled(); }, kStandinMs))
                << "the tiles of frame " << next << " are asked for before it is shown";
            const auto askedBefore = requestsFor(next);
            clock.advance(TyphoonPage::kPlayStepMs);
            ASSERT_EQ(page.state().frameIndex, next);
            ASSERT_TRUE(testing::eventually(settled, kStandinMs));
            // An unchanged count means that showing the frame asked for none of its tiles;
            // requests made meanwhile for the following frame have another prefix.
            EXPECT_EQ(requestsFor(next), askedBefore) << "frame " << next << " asked for more";
        }
        EXPECT_TRUE(page.state().playing);
        EXPECT_FALSE(page.state().overlayFailed);
        // One warning over the whole run: the broken frame is reported once and no other frame
        // fails.
        EXPECT_EQ(log.warnings().filter(u"did not load"_s).size(), 1)
            << log.warnings().join(u'\n').toStdString();
    }
    ASSERT_TRUE(testing::eventually([&] { return session.feedsGone(); }, kStandinMs));
}

}  // namespace
}  // namespace varnek
