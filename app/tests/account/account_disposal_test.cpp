#include "account_session_fixture.h"
#include "support/eventually.h"

// An account destroyed while its coroutines wait on the secure store or on the service, as the
// provider scope drops it when the program goes: once the loop has nothing left to do, nothing
// has run in the freed account (the sanitizers stop the program at the first touch) and it
// sent nothing more.
namespace varnek::testing {
namespace {

// The secure store answers after this much of the clock's time: the account certainly waits.
constexpr qint64 kStoreLatencyMs = 1'000;

class AccountDisposalTest : public AccountSessionTest {
protected:
    // Runs the task to its end while the clock passes the store's latency, and nothing longer.
    template <typename T>
    void passingLatency(QCoro::Task<T>& task) {
        EXPECT_TRUE(eventually([&] {
            const std::optional<qint64> next = clock.msToNextTimer();
            if (next && *next <= kStoreLatencyMs) {
                clock.advance(*next);
            }
            return task.isReady();
        }));
    }
    std::unique_ptr<CloudAccount> signedIn(int rememberDays) {
        auto account = std::make_unique<CloudAccount>(*api, clock, slowStore, endpoints());
        auto captcha = account->captcha();
        passingLatency(captcha);
        auto signingIn =
            account->authenticate(demoUser(), demoPassword(), text(resultOf(captcha).at("id")),
                                  captchaCode(), rememberDays, false);
        passingLatency(signingIn);
        EXPECT_TRUE(account->state()->has_value());
        return account;
    }
    void destroyAndSettle(std::unique_ptr<CloudAccount>& account) {
        account.reset();
        clock.advance(600'000);
        EXPECT_TRUE(runUntilIdle());
    }

    std::shared_ptr<FakeSecureStore> slowStore =
        std::make_shared<FakeSecureStore>(clock, kStoreLatencyMs);
};

TEST_F(AccountDisposalTest, WhileSigningOutForgetsTheSession) {
    auto account = signedIn(1);
    account->logout();
    destroyAndSettle(account);
    EXPECT_EQ(requests().count(QStringLiteral("POST /v1/accounts/logout")), 0)
        << "an account that went sends nothing more";
}

TEST_F(AccountDisposalTest, WhileARememberedSessionIsRestored) {
    signedIn(1);
    auto restarted = std::make_unique<CloudAccount>(*api, clock, slowStore, endpoints());
    restarted->restore();
    destroyAndSettle(restarted);
    EXPECT_EQ(requests().count(QStringLiteral("GET /v1/accounts/me")), 0);
}

TEST_F(AccountDisposalTest, WhileACallWaitsForTheService) {
    auto account = signedIn(0);
    standin().arm({{"on", "api"}, {"path", "/v1/accounts/me"}, {"hold", true}});
    account->refreshProfile();
    ASSERT_TRUE(eventually([] { return armedFaultsTaken(); }));
    destroyAndSettle(account);
    standin().release();
    EXPECT_TRUE(runUntilIdle());
}

}  // namespace
}  // namespace varnek::testing
