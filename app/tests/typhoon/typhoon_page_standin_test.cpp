#include <gtest/gtest.h>

#include <QTest>

#include "clock/clock.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/servers/standin_server.h"
#include "ui/typhoon/typhoon_page.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

constexpr int kStandinMs = 30'000;

// An account whose feeds are real feed clients of one stand-in session.
class StandinAccount final : private testing::UnreachableApi, public CloudAccount {
public:
    explicit StandinAccount(testing::StandinFeedSession& session)
        : CloudAccount(UnreachableApi::api, Clock::system(), std::make_shared<MemorySecureStore>()),
          m_session(session) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override { return m_session.catalogFeed(); }

private:
    testing::StandinFeedSession& m_session;
};

bool asked(testing::StandinServer& standin, const std::string& scope) {
    const nlohmann::json state = standin.state();
    for (const nlohmann::json& stream : state["streams"]) {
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
        ASSERT_TRUE(testing::eventually(
            [&] { return !page.state().busy() && page.state().typhoon.has_value(); }, kStandinMs));
        EXPECT_TRUE(asked(standin, "typhoon.active.refresh"));
        EXPECT_TRUE(asked(standin, "typhoon.track.2025EP.refresh"));

        CloudPolicy paused;
        paused.disabledSources.insert(u"typhoonTracks"_s);
        scope.read(cloudProvider).setState(CloudState{paused, true, true, false});
        EXPECT_FALSE(page.state().typhoon.has_value());
        EXPECT_TRUE(page.state().briefs.isEmpty());
        EXPECT_FALSE(page.state().busy());
    }
    ASSERT_TRUE(testing::eventually([&] { return session.feedsGone(); }, kStandinMs));
}

}  // namespace
}  // namespace varnek
