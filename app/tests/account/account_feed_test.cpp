#include "account_session_fixture.h"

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stored(CloudAccount::kSessionKey).has_value(); }));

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
