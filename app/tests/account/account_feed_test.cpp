#include "account_session_fixture.h"
#include "services/account/session_catalog_feed.h"
#include "support/eventually.h"

namespace varnek::testing {
namespace {

// The catalogue stream of a feed, read until it ends or a list has come.
QCoro::Task<QList<CatalogUpdate>> readCatalogue(std::unique_ptr<CatalogFeed> feed) {
    QList<CatalogUpdate> seen;
    {
        auto stream = feed->updates();
        auto position = co_await stream.begin();
        while (position != stream.end()) {
            seen << *position;
            if (seen.back().events) {
                break;
            }
            co_await ++position;
        }
    }
    feed->dispose();
    co_return seen;
}

// Follows the catalogue stream of a feed to its end.
struct Following {
    QList<CatalogUpdate> seen;
    bool ended = false;

    qsizetype lists() const {
        return std::count_if(seen.begin(), seen.end(),
                             [](const CatalogUpdate& update) { return update.events.has_value(); });
    }
    bool refused() const {
        return std::any_of(seen.begin(), seen.end(), [](const CatalogUpdate& update) {
            return update.status == QStringLiteral("session_expired");
        });
    }
};

QCoro::Task<void> follow(CatalogFeed& feed, std::shared_ptr<Following> into) {
    auto stream = feed.updates();
    for (auto update = co_await stream.begin(); update != stream.end(); co_await ++update) {
        into->seen << *update;
    }
    into->ended = true;
}

bool deliversAList(const QList<CatalogUpdate>& updates) {
    return !updates.isEmpty() && updates.back().events.has_value();
}

class AccountFeedTest : public AccountSessionTest {
protected:
    // The feed's challenges are dated by the stand-in's running clock.
    void SetUp() override {
        AccountSessionTest::SetUp();
        clock.letWallRunWithSystem();
        resyncWall();
    }
    QList<CatalogUpdate> catalogueOf(CloudAccount& account) {
        return settle(readCatalogue(account.catalogFeed()), 20'000);
    }
    // The catalogue's answer has gone silent: its idle limit ends it, and the feed's back-off
    // (2 s) passes; both on the virtual clock.
    void breakTheSilentAnswer() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.msToNextTimer().has_value(); }, 20'000));
        clock.advance(*clock.msToNextTimer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.msToNextTimer() == 2'000; }, 20'000))
            << "the feed's own back-off after the silence";
        clock.advance(2'000);
    }
    // Follows the catalogue of a feed whose first answer goes silent after its list and whose
    // next is refused as if the session were gone, until the refused one is asked for.
    void followUntilRefused(CatalogFeed& feed, const std::shared_ptr<Following>& following) {
        standin().arm({{"on", "stream"}, {"stallAfterFrames", 3}});
        standin().arm({{"on", "stream"}, {"status", 401}, {"code", "session_expired"}});
        follow(feed, following);
        ASSERT_TRUE(QTest::qWaitFor([&] { return following->lists() == 1; }, 20'000));
        breakTheSilentAnswer();
    }
};

TEST_F(AccountFeedTest, AFeedRefusingTheKeySignsOutAndTheNextSignInDelivers) {
    const auto first = makeAccount(*api);
    signIn(*first, 1);
    putInstallationKey();  // the key the session was bound to is gone; another took its place

    const auto nextRun = makeApi();
    const auto account = makeAccount(*nextRun);
    settle(account->restore());
    ASSERT_TRUE(account->state()->has_value()) << "the service still knows the bound session";

    const QList<CatalogUpdate> refused = catalogueOf(*account);
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.back().status, QStringLiteral("feed_key_required"));
    EXPECT_FALSE(deliversAList(refused));
    EXPECT_FALSE(account->state()->has_value()) << "signed out instead of retrying for ever";
    EXPECT_TRUE(
        testing::eventually([&] { return !stored(CloudAccount::kSessionKey).has_value(); }));

    signIn(*account, 1);
    EXPECT_EQ(text(sessions().back().at("feedKey")), storedPublicKey());
    EXPECT_TRUE(deliversAList(catalogueOf(*account)));
}

TEST_F(AccountFeedTest, ASessionWhoseKeyIsGoneIsClearedAtRestoreAndTheNextSignInDelivers) {
    const auto first = makeAccount(*api);
    signIn(*first, 1);
    const QString oldKey = text(sessions()[0].at("feedKey"));
    settle(store->remove(QString::fromLatin1(CloudAccount::kInstallationKey)));

    const auto nextRun = makeApi();
    const auto account = makeAccount(*nextRun);
    settle(account->restore());
    EXPECT_FALSE(account->state()->has_value());
    EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/me")), 0);

    signIn(*account, 1);
    const QString newKey = text(sessions().back().at("feedKey"));
    EXPECT_NE(newKey, oldKey) << "the new sign-in binds a new key";
    EXPECT_EQ(newKey, storedPublicKey());
    EXPECT_TRUE(deliversAList(catalogueOf(*account)));
}

TEST_F(AccountFeedTest, ASessionRefusedByTheFeedIsCheckedAtOnceAndTheCatalogueComesBack) {
    const auto account = makeAccount(*api);
    signIn(*account, 1);
    const std::unique_ptr<CatalogFeed> feed = account->catalogFeed();
    const auto following = std::make_shared<Following>();
    ASSERT_NO_FATAL_FAILURE(followUntilRefused(*feed, following));
    ASSERT_TRUE(QTest::qWaitFor([&] { return following->refused(); }, 20'000));

    // The account asks the service at once; the session holds, so after the reconnect pause
    // (virtual time) the catalogue delivers again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clock.msToNextTimer() == SessionCatalogFeed::kFirstResumeMs; }, 20'000));
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/session")), 1);
    clock.advance(SessionCatalogFeed::kFirstResumeMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return following->lists() == 2; }, 20'000));
    EXPECT_FALSE(following->ended);
    EXPECT_TRUE(account->state()->has_value());

    feed->dispose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return following->ended; }, 20'000));
}

TEST_F(AccountFeedTest, AFeedDisposedWhileItsCatalogueWaitsToComeBackEndsItAtOnce) {
    const auto account = makeAccount(*api);
    signIn(*account, 1);
    const std::unique_ptr<CatalogFeed> feed = account->catalogFeed();
    const auto following = std::make_shared<Following>();
    ASSERT_NO_FATAL_FAILURE(followUntilRefused(*feed, following));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clock.msToNextTimer() == SessionCatalogFeed::kFirstResumeMs; }, 20'000));
    feed->dispose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return following->ended; }, 20'000))
        << "ended without the pause running out";
    EXPECT_EQ(following->lists(), 1);
}

TEST_F(AccountFeedTest, ASessionTheServiceNoLongerKnowsSignsOutAtOnceAndEndsTheCatalogue) {
    const auto account = makeAccount(*api);
    signIn(*account, 1);
    standin().arm({{"on", "stream"}, {"stallAfterFrames", 3}});
    const std::unique_ptr<CatalogFeed> feed = account->catalogFeed();
    const auto following = std::make_shared<Following>();
    follow(*feed, following);
    ASSERT_TRUE(QTest::qWaitFor([&] { return following->lists() == 1; }, 20'000));
    standin().reset();  // as a restarted service: it knows no session
    breakTheSilentAnswer();

    // No virtual time passes: the refusal reaches the account, which signs out, and the
    // catalogue of the gone session ends instead of waiting for the next policy check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return following->ended; }, 20'000));
    EXPECT_TRUE(following->refused());
    EXPECT_FALSE(account->state()->has_value());
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/session")), 1);
    EXPECT_TRUE(
        testing::eventually([&] { return !stored(CloudAccount::kSessionKey).has_value(); }));
}

TEST_F(AccountFeedTest, TheWaveformProcessFeedUsesTheStoredKeyAndTheGivenToken) {
    const auto account = makeAccount(*api);
    signIn(*account, 0);
    const nlohmann::json opened = standin().openSession(
        {{"username", demoUser().toStdString()}, {"feedKey", storedPublicKey()->toStdString()}});
    const QString token = text(opened.at("token"));

    EXPECT_TRUE(deliversAList(settle(
        readCatalogue(CloudAccount::waveformProcessFeed(*api, clock, endpoints(), token, store)),
        20'000)));

    const auto emptyStore = std::make_shared<FakeSecureStore>();
    const QList<CatalogUpdate> keyless = settle(readCatalogue(CloudAccount::waveformProcessFeed(
                                                    *api, clock, endpoints(), token, emptyStore)),
                                                20'000);
    ASSERT_FALSE(keyless.isEmpty());
    EXPECT_EQ(keyless.back().status, QStringLiteral("feed_key_required"));
    EXPECT_FALSE(emptyStore->contains(QString::fromLatin1(CloudAccount::kInstallationKey)))
        << "the waveform process never makes a key";
}

}  // namespace
}  // namespace varnek::testing
