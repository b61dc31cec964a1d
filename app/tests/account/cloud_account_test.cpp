#include "account_session_fixture.h"
#include "support/eventually.h"

namespace varnek::testing {
namespace {

class CloudAccountTest : public AccountSessionTest {};

// With rememberDays 1 the session is written to the store and the next start restores it with one
// profile request. With 0 it lives only in the account object, so the restarted account finds
// nothing and sends nothing.
TEST_F(CloudAccountTest, ARememberedSessionIsRestoredAtTheNextStartAndAForgottenOneIsNot) {
    for (const int rememberDays : {1, 0}) {
        SCOPED_TRACE(rememberDays);
        // Clears the sessions and requests of the round before, so sessions()[0] belongs to this
        // round. The secure store is not cleared: the round with 0 runs second and passes only if
        // the record remembered by the first round is gone after its sign-in.
        standin().reset();
        const auto account = makeAccount(*api);
        EXPECT_EQ(signIn(*account, rememberDays), std::nullopt);
        ASSERT_TRUE(account->state()->has_value());
        EXPECT_EQ((*account->state())->nickname, QStringLiteral("Demo"));

        const std::optional<QString> record = stored(CloudAccount::kSessionKey);
        EXPECT_EQ(record.has_value(), rememberDays != 0);
        if (record) {
            const nlohmann::json session = nlohmann::json::parse(record->toStdString());
            // The record holds the token and its expiry and nothing else; a further member would
            // fail here.
            ASSERT_EQ(session.size(), 2u);
            EXPECT_TRUE(session.at("token").is_string());
            EXPECT_EQ(session.at("expiresAt"), sessions()[0].at("expiresAt"));
        }

        const auto nextRun = makeApi();
        const auto restarted = makeAccount(*nextRun);
        settle(restarted->restore());
        EXPECT_EQ(restarted->state()->has_value(), rememberDays != 0);
        // The sign-in answer already carries the nickname, so the one profile request counted here
        // comes from the restore.
        EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/me")),
                  rememberDays != 0 ? 1 : 0);
    }
}

TEST_F(CloudAccountTest, TheInstallationKeyIsCreatedOnceAndBoundAtSignIn) {
    const auto first = makeAccount(*api);
    const auto secondApi = makeApi();
    const auto second = makeAccount(*secondApi);
    // Both sign in at once over the same store: one key, never two.
    const nlohmann::json firstCaptcha = settle(first->captcha());
    const nlohmann::json secondCaptcha = settle(second->captcha());
    // Both captchas are settled beforehand and both sign-ins start before either is awaited, so
    // the two can look for the key while the store still has none.
    auto a = first->authenticate(demoUser(), demoPassword(), text(firstCaptcha.at("id")),
                                 captchaCode(), 0, false);
    auto b = second->authenticate(demoUser(), demoPassword(), text(secondCaptcha.at("id")),
                                  captchaCode(), 0, false);
    settle(std::move(a));
    settle(std::move(b));

    const std::optional<QString> seed = stored(CloudAccount::kInstallationKey);
    ASSERT_TRUE(seed.has_value());
    // A seed of 32 bytes is 256 bits; at 6 bits a character that takes 43 characters of base64
    // without padding.
    EXPECT_EQ(seed->size(), 43);
    EXPECT_EQ(store->writes(), 1) << "the key is written once; no session was remembered";
    ASSERT_EQ(sessions().size(), 2u);
    EXPECT_EQ(sessions()[0].at("feedKey"), sessions()[1].at("feedKey"));
    // The service is given the public half, the store keeps the seed: deriving the one from the
    // other shows that they belong together.
    EXPECT_EQ(text(sessions()[0].at("feedKey")), storedPublicKey());
}

TEST_F(CloudAccountTest, UnusableRecordsAreDeletedWithoutAnyRequest) {
    // Where a record can be read, one thing is wrong with it. The first expired 1 ms ago; the
    // numeric token has a minute left, so only its type counts against it. 1.5e15 lies far in the
    // future, but the JSON reader keeps a number with an exponent as floating point, so it is no
    // integer.
    const struct {
        const char* what;
        QString record;
    } cases[] = {
        {"expired", QStringLiteral(R"({"token":"t","expiresAt":%1})").arg(clock.nowMs() - 1)},
        {"not JSON", QStringLiteral("{token")},
        {"a numeric token",
         QStringLiteral(R"({"token":5,"expiresAt":%1})").arg(clock.nowMs() + 60'000)},
        {"a fractional expiry", QStringLiteral(R"({"token":"t","expiresAt":1.5e15})")},
        {"no expiry", QStringLiteral(R"({"token":"t"})")},
    };
    // With a key in the store, a missing key cannot be what stops the restore; the record decides
    // alone.
    putInstallationKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(CloudAccount::kSessionKey, c.record);
        const auto account = makeAccount(*api);
        settle(account->restore());
        EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
        EXPECT_FALSE(account->state()->has_value());
    }
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(CloudAccountTest, ARefusedTokenIsDeletedWhileAnUnreachableServiceKeepsIt) {
    putInstallationKey();
    // A token no sign-in has issued, with a minute left to run: the account has no ground to
    // refuse it itself, so the request goes out and the service's refusal deletes the record.
    putSession(QString(43, QLatin1Char('x')), clock.nowMs() + 60'000);
    const auto refused = makeAccount(*api);
    settle(refused->restore());
    EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
    EXPECT_EQ(requests(), QStringList{QStringLiteral("GET /v1/accounts/me")});

    signIn(*makeAccount(*api), 1);
    const std::optional<QString> remembered = stored(CloudAccount::kSessionKey);
    // The delay holds the answer back, so that the restore is still waiting when the clock is
    // moved.
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/me"}, {"delayMs", 3'000}});
    const auto nextRun = makeApi();
    const auto restarted = makeAccount(*nextRun);
    auto restoring = restarted->restore();
    // The clock may move only once the request has reached the service; the time limit then ends a
    // call that is really under way.
    ASSERT_TRUE(testing::eventually(armedFaultsTaken));
    clock.advance(CloudApi::kCallLimitMs);  // the request times out: "network"
    settle(std::move(restoring));
    EXPECT_FALSE(restarted->state()->has_value());
    EXPECT_EQ(stored(CloudAccount::kSessionKey), remembered);

    // The fault was used up by the first request, so this one gets an ordinary answer. The same
    // account is used again: a failed restore must not count as done.
    settle(restarted->restore());
    EXPECT_TRUE(restarted->state()->has_value()) << "an unsettled account tries again";
}

// Only a false feedBound in the service's answer drops the session, from the state and from the
// store alike. An answer without the member, as the legacyAnswer case gives it, counts as usable.
TEST_F(CloudAccountTest, OnlyAnExplicitlyUnboundSessionIsDropped) {
    const QString publicKey = putInstallationKey();
    const struct {
        const char* what;
        nlohmann::json request;
        bool signedIn;
    } cases[] = {
        {"feedBound false", {{"username", "demo"}}, false},
        {"feedBound absent", {{"username", "demo"}, {"legacyAnswer", true}}, true},
        {"feedBound true", {{"username", "demo"}, {"feedKey", publicKey.toStdString()}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json opened = standin().openSession(c.request);
        putSession(text(opened.at("token")), opened.at("expiresAt").get<qint64>());
        const auto account = makeAccount(*api);
        settle(account->restore());
        EXPECT_EQ(account->state()->has_value(), c.signedIn);
        EXPECT_EQ(stored(CloudAccount::kSessionKey).has_value(), c.signedIn);
    }
}

// The sign-in started last wins, even when the answer to an earlier one arrives after it.
TEST_F(CloudAccountTest, AnOvertakenSignInIsIgnored) {
    standin().addAccount({{"username", "second"}, {"password", "pw2"}});
    const auto account = makeAccount(*api);
    const nlohmann::json slowCaptcha = settle(account->captcha());
    const nlohmann::json fastCaptcha = settle(account->captcha());
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/login"}, {"delayMs", 600}});
    auto slow = account->authenticate(demoUser(), demoPassword(), text(slowCaptcha.at("id")),
                                      captchaCode(), 1, false);
    // Without this wait the second sign-in could reach the service first and take the delay meant
    // for the slow one.
    ASSERT_TRUE(testing::eventually(armedFaultsTaken));
    auto fast = account->authenticate(QStringLiteral("second"), QStringLiteral("pw2"),
                                      text(fastCaptcha.at("id")), captchaCode(), 1, false);
    settle(std::move(fast));
    settle(std::move(slow));
    ASSERT_TRUE(account->state()->has_value());
    EXPECT_EQ((*account->state())->username, QStringLiteral("second"));
    // Two sessions at the service show that the slow sign-in succeeded there, so its answer was
    // passed over and did not merely fail.
    EXPECT_EQ(sessions().size(), 2u) << "both answers arrived";
    const nlohmann::json remembered =
        nlohmann::json::parse(stored(CloudAccount::kSessionKey)->toStdString());
    // The record names no user, so the session of the second user is looked up by name and its
    // expiry compared with the remembered one.
    for (const nlohmann::json& session : sessions()) {
        if (session.at("username") == "second") {
            EXPECT_EQ(remembered.at("expiresAt"), session.at("expiresAt"));
        }
    }
}

TEST_F(CloudAccountTest, LogoutWhileTheServiceIsDownSignsOutHereAndReportsNetwork) {
    auto local = std::make_unique<StandinServer>();
    const auto localApi = makeApi(*local);
    const auto account = makeAccount(*localApi);
    const nlohmann::json captcha = settle(account->captcha());
    settle(account->authenticate(text(local->demoAccount().at("user")),
                                 text(local->demoAccount().at("password")), text(captcha.at("id")),
                                 text(local->demoAccount().at("captcha")), 1, false));
    ASSERT_TRUE(stored(CloudAccount::kSessionKey).has_value());
    local.reset();

    // The task is kept and not awaited at first: the state must already be empty when logout hands
    // control back, whatever the service does later.
    auto loggingOut = account->logout();
    EXPECT_FALSE(account->state()->has_value()) << "signed out before the service answers";
    EXPECT_EQ(cloudErrorOf(std::move(loggingOut)), QStringLiteral("network"));
    // The record goes although the service could not be told; otherwise the next start would try
    // to restore a session the user has ended.
    EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
}

TEST_F(CloudAccountTest, TheSessionEndsAtItsExpiry) {
    const auto account = makeAccount(*api);
    signIn(*account, 1);
    const qint64 expiresAt = sessions()[0].at("expiresAt").get<qint64>();
    // Stops 1 ms before the expiry, where the session still holds; the next step of 1 ms lands
    // exactly on expiresAt, where it has ended.
    clock.advance(expiresAt - clock.nowMs() - 1);
    EXPECT_TRUE(account->state()->has_value());
    clock.advance(1);
    EXPECT_FALSE(account->state()->has_value());
    // The state is cleared within the clock's advance, but the record is deleted by a store call
    // that may finish later, hence the polling.
    EXPECT_TRUE(
        testing::eventually([&] { return !stored(CloudAccount::kSessionKey).has_value(); }));
    EXPECT_EQ(cloudErrorOf(account->authorized(QStringLiteral("session"))),
              QStringLiteral("session_expired"));
}

TEST_F(CloudAccountTest, CallsWithTheSessionNeedOneAndAnExpiredAnswerEndsIt) {
    const auto account = makeAccount(*api);
    EXPECT_EQ(cloudErrorOf(account->authorized(QStringLiteral("settings"))),
              QStringLiteral("session_expired"));
    // Without a session the call fails inside the account; the service is not asked.
    EXPECT_TRUE(requests().isEmpty());

    signIn(*account, 1);
    // By the clock the session is still valid, so it is the service's answer alone that ends it
    // and removes the record.
    standin().arm({{"on", "api"},
                   {"path", "/v1/accounts/session"},
                   {"status", 401},
                   {"code", "session_expired"}});
    settle(account->validateSession());
    EXPECT_FALSE(account->state()->has_value());
    EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
}

TEST_F(CloudAccountTest, ASignInAnswerWithoutNicknameFetchesTheProfileOnce) {
    // With a null nickname the sign-in answer cannot fill the state, so the profile is fetched. It
    // has no nickname either, which ends as empty text and not as another request.
    standin().addAccount({{"username", "elder"}, {"password", "pw"}, {"nickname", nullptr}});
    const auto account = makeAccount(*api);
    signIn(*account, 0, QStringLiteral("elder"), QStringLiteral("pw"));
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/me")), 1);
    ASSERT_TRUE(account->state()->has_value());
    EXPECT_EQ((*account->state())->nickname, QString());
}

TEST_F(CloudAccountTest, TwoStepSignInProfileAndDeletion) {
    standin().addAccount({{"username", "careful"}, {"password", "pw"}, {"twoStepCode", "424242"}});
    const auto account = makeAccount(*api);
    // The first step yields only a challenge. The account stays signed out until verifyLogin,
    // which takes the number of days to remember again.
    const std::optional<QString> challenge =
        signIn(*account, 1, QStringLiteral("careful"), QStringLiteral("pw"));
    ASSERT_TRUE(challenge.has_value());
    EXPECT_FALSE(account->state()->has_value());
    settle(account->verifyLogin(*challenge, QStringLiteral("424242"), 1));
    ASSERT_TRUE(account->state()->has_value());
    EXPECT_TRUE((*account->state())->twoStep);

    settle(account->saveProfile(QStringLiteral("小心"), QStringLiteral("bio"),
                                QStringLiteral("#112233"), QString()));
    EXPECT_EQ((*account->state())->nickname, QStringLiteral("小心"));
    EXPECT_EQ((*account->state())->accent, QStringLiteral("#112233"));

    // A refused deletion must leave the user signed in; only the accepted one below clears the
    // state, the record and the sessions at the service.
    EXPECT_EQ(
        cloudErrorOf(account->deleteAccount(QStringLiteral("wrong"), QStringLiteral("424242"))),
        QStringLiteral("invalid_credentials"));
    EXPECT_TRUE(account->state()->has_value());
    settle(account->deleteAccount(QStringLiteral("pw"), QStringLiteral("424242")));
    EXPECT_FALSE(account->state()->has_value());
    EXPECT_FALSE(stored(CloudAccount::kSessionKey).has_value());
    EXPECT_TRUE(sessions().empty());
}

TEST_F(CloudAccountTest, SecureStoreFailuresSurfaceAsSessionStorageFailed) {
    const auto account = makeAccount(*api);
    // The captcha is fetched while the store still works, so the failure below belongs to the
    // sign-in.
    const nlohmann::json firstCaptcha = settle(account->captcha());
    store->setAvailable(false);
    EXPECT_EQ(
        cloudErrorOf(account->authenticate(demoUser(), demoPassword(), text(firstCaptcha.at("id")),
                                           captchaCode(), 1, false)),
        QStringLiteral("session_storage_failed"));
    EXPECT_FALSE(requests().contains(QStringLiteral("POST /v1/accounts/login")))
        << "no key, no sign-in";

    store->setAvailable(true);
    const auto second = makeAccount(*api);
    signIn(*second, 0);  // the key is loaded and kept
    const nlohmann::json captcha = settle(second->captcha());
    store->setAvailable(false);
    // The key is in memory by now, so the store is needed only to remember the session. The error
    // is the same as above, but here the account remains signed in.
    EXPECT_EQ(cloudErrorOf(second->authenticate(demoUser(), demoPassword(), text(captcha.at("id")),
                                                captchaCode(), 1, false)),
              QStringLiteral("session_storage_failed"));
    EXPECT_TRUE(second->state()->has_value()) << "signed in for this run";
}

}  // namespace
}  // namespace varnek::testing
