/*
 * Tests how the home point in the settings becomes a ground factor: a usable point starts a fetch,
 * and the factor is 1.0 when there is no point, no permission or no usable answer. The fake
 * service parks each fetch in a PendingFetch, so a test decides when and in which order fetches
 * are answered or fail. The fixture replaces the account and the service factory but keeps the
 * real JshisServiceNotifier between them. The provider is made by the first arv() call; after that
 * it reacts to settings, cloud and account changes by itself.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "config/test_run.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/local_ground_arv_provider.h"
#include "support/fakes/fake_cloud_account.h"

namespace varnek {
namespace {

using testing::FakeAccount;

// One fetch the fake service was asked for; it waits until the test answers it.
class PendingFetch {
public:
    PendingFetch(double lat, double lon) : latitude(lat), longitude(lon) {}

    // The answer is stored before resuming, because the waiting coroutine reads it through
    // await_resume during the resume call. The code behind the fetch has therefore run by the time
    // this returns.
    void answer(GroundInfo info) {
        m_info = info;
        resume();
    }
    void fail() {
        m_failed = true;
        resume();
    }
    // True from the moment a coroutine suspends here until it is answered or failed.
    bool isPending() const { return static_cast<bool>(m_waiting); }

    // The awaiter only points here: awaiting may copy it.
    auto operator co_await() {
        struct Awaiter {
            PendingFetch* fetch;
            // Not being ready makes the caller suspend, which is what leaves the fetch open for
            // the test.
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept {
                fetch->m_waiting = waiting;
            }
            GroundInfo await_resume() const {
                if (fetch->m_failed) {
                    // Thrown inside the awaiting coroutine, so it travels to the provider like the
                    // failure of a real fetch.
                    throw std::runtime_error("feed offline");
                }
                return fetch->m_info;
            }
        };
        return Awaiter{this};
    }

    const double latitude;
    const double longitude;

private:
    // The handle is taken out before resuming, so isPending() is already false while the coroutine
    // runs on. There must be a waiting coroutine: resuming an empty handle is undefined behaviour.
    void resume() { std::exchange(m_waiting, {}).resume(); }

    std::coroutine_handle<> m_waiting{};
    GroundInfo m_info{};
    bool m_failed = false;
};

using FetchLog = std::vector<std::unique_ptr<PendingFetch>>;

// Logs each fetch in the fixture's list and counts itself in the fixture's counter while it lives,
// so tests can see when the last owner lets go of it.
class FakeJshisService final : public JshisGroundService {
public:
    FakeJshisService(std::unique_ptr<CatalogFeed> feed, FetchLog& fetches, int& alive)
        : m_feed(std::move(feed)), m_fetches(fetches), m_alive(alive) {
        ++m_alive;
    }
    ~FakeJshisService() override { --m_alive; }

    QCoro::Task<GroundInfo> fetch(double latitude, double longitude) override {
        // The log holds pointers, so this reference stays valid when later fetches make the vector
        // grow. The task runs up to its first wait at once, so the call is in the log as soon as
        // fetch returns.
        PendingFetch& call =
            *m_fetches.emplace_back(std::make_unique<PendingFetch>(latitude, longitude));
        co_return co_await call;
    }
    void dispose() override { m_feed->dispose(); }

private:
    std::unique_ptr<CatalogFeed> m_feed;
    FetchLog& m_fetches;
    int& m_alive;
};

// The test main marks the process as a test run; these tests need the live path.
class WithoutTestRun {
public:
    // Both members are read before the variable is removed. The flag is needed because qgetenv
    // gives an empty array for an unset variable as well as for an empty one.
    WithoutTestRun()
        : m_wasSet(qEnvironmentVariableIsSet(test_run::kVariable)),
          m_saved(qgetenv(test_run::kVariable)) {
        qunsetenv(test_run::kVariable);
    }
    ~WithoutTestRun() {
        if (m_wasSet) {
            qputenv(test_run::kVariable, m_saved);
        }
    }

private:
    bool m_wasSet;
    QByteArray m_saved;
};

class LocalGroundArvTest : public ::testing::Test {
protected:
    LocalGroundArvTest() {
        // Overrides must be in place before anything reads these providers. The scope owns the
        // account; the raw pointer is for the tests and stays null until the provider is made.
        scope->overrideWith(cloudAccountProvider, [this](ProviderScope&) {
            auto made = std::make_unique<FakeAccount>();
            account = made.get();
            return made;
        });
        scope->overrideWith(jshisProvider, [this](ProviderScope& s) {
            return std::make_unique<JshisServiceNotifier>(
                s, [this](std::unique_ptr<CatalogFeed> feed) {
                    // Counts factory calls, so a test can tell "no service was needed" from "a
                    // service was made but not asked".
                    ++servicesMade;
                    return std::make_unique<FakeJshisService>(std::move(feed), fetches,
                                                              servicesAlive);
                });
        });
    }
    ~LocalGroundArvTest() override {
        // Lets the coroutines of fetches a failed test left waiting finish.
        for (const auto& call : fetches) {
            if (call->isPending()) {
                call->answer({});
            }
        }
    }

    void setHome(const QString& latitude, const QString& longitude) {
        scope->read(settingsProvider).update([&](const Settings& current) {
            Settings::Changes changes;
            changes.localLat = latitude;
            changes.localLon = longitude;
            return current.copyWith(changes);
        });
    }
    // Replaces the whole cloud state: allowing means a default state in which no source is
    // disabled.
    void allowGround(bool allowed) {
        CloudState cloud;
        if (!allowed) {
            cloud.policy.disabledSources = {QStringLiteral("jshisGround")};
        }
        scope->read(cloudProvider).setState(cloud);
    }
    // The first call makes the provider, and with it the first fetch if the home point is usable.
    AsyncValue<double> arv() { return *scope->watch(localGroundArvProvider); }
    PendingFetch& lastFetch() {
        // back() on an empty vector is undefined, so a missing fetch ends the test with an
        // exception instead.
        if (fetches.empty()) {
            throw std::logic_error("no fetch was made");
        }
        return *fetches.back();
    }

    // Declared first, so the variable is gone before the scope is built and comes back after the
    // scope is destroyed.
    WithoutTestRun liveRun;
    std::unique_ptr<ProviderScope> scope = std::make_unique<ProviderScope>();
    FakeAccount* account = nullptr;
    FetchLog fetches;
    int servicesMade = 0;
    int servicesAlive = 0;
};

TEST_F(LocalGroundArvTest, FetchesAtTheTrimmedHomePointAndAnswersOnlyAUsableFactor) {
    setHome(QStringLiteral("35.6 "), QStringLiteral(" 139.7"));
    EXPECT_TRUE(arv().isLoading());
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(lastFetch().latitude, 35.6);
    EXPECT_EQ(lastFetch().longitude, 139.7);
    lastFetch().answer({1.8});
    EXPECT_EQ(arv().value, 1.8);

    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInfinity = std::numeric_limits<double>::infinity();
    // None of these can serve as a factor: zero, negative, missing, not a number, infinite. They
    // count as 1.0 and not as an error.
    const std::vector<std::optional<double>> unusable{0.0, -0.4, std::nullopt, kNaN, kInfinity};
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        SCOPED_TRACE(i);
        setHome(QString::number(30 + i), QStringLiteral("139.7"));  // a new point fetches again
        // The fetch answered with 1.8 came first, so round i = 0 expects two fetches in the log.
        ASSERT_EQ(fetches.size(), i + 2);
        lastFetch().answer({unusable[i]});
        EXPECT_EQ(arv().value, 1.0);
        EXPECT_FALSE(arv().error);
    }
}

TEST_F(LocalGroundArvTest, AHomePointThatDoesNotParseAnswersOneWithoutAService) {
    EXPECT_EQ(arv().value, 1.0);  // the defaults have no home point
    // One half of the point is empty, blank, mixed with text, written with a decimal comma, or not
    // finite. "nan" and "inf" do parse as doubles in Qt, so a successful parse alone is not
    // enough.
    const std::vector<std::pair<QString, QString>> points{
        {QString(), QStringLiteral("139.7")},
        {QStringLiteral("35.6"), QStringLiteral("  ")},
        {QStringLiteral("北緯35"), QStringLiteral("139.7")},
        {QStringLiteral("35,6"), QStringLiteral("139.7")},
        {QStringLiteral("nan"), QStringLiteral("139.7")},
        {QStringLiteral("35.6"), QStringLiteral("inf")},
    };
    for (const auto& [latitude, longitude] : points) {
        SCOPED_TRACE((latitude + u'|' + longitude).toStdString());
        setHome(latitude, longitude);
        EXPECT_EQ(arv().value, 1.0);
    }
    // The service is made only when there is a point to ask about.
    EXPECT_EQ(servicesMade, 0);
    EXPECT_TRUE(fetches.empty());
}

TEST_F(LocalGroundArvTest, APausedSourceAnswersOneAndFetchesAgainWhenResumed) {
    allowGround(false);
    setHome(QStringLiteral("35.6"), QStringLiteral("139.7"));
    EXPECT_EQ(arv().value, 1.0);
    EXPECT_EQ(servicesMade, 0);

    allowGround(true);
    // No arv() call is needed in between: the provider listens to the cloud state and fetches as
    // soon as the source is allowed.
    ASSERT_EQ(fetches.size(), 1u);
    lastFetch().answer({1.4});
    EXPECT_EQ(arv().value, 1.4);

    CloudState otherPause;
    otherPause.policy.disabledFeatures = {QStringLiteral("earthquakes")};
    scope->read(cloudProvider).setState(otherPause);  // the switch stays on: nothing to do
    EXPECT_EQ(fetches.size(), 1u);
    EXPECT_EQ(arv().value, 1.4);

    setHome(QStringLiteral("36"), QStringLiteral("139.7"));
    allowGround(false);  // paused while the fetch runs: its answer is dropped
    EXPECT_EQ(arv().value, 1.0);
    // The late 2.0 belongs to a fetch started before the pause, so the factor stays 1.0.
    lastFetch().answer({2.0});
    EXPECT_EQ(arv().value, 1.0);
}

TEST_F(LocalGroundArvTest, ANewPointOrServiceFetchesAgainButOtherSettingsDoNot) {
    setHome(QStringLiteral("35.6"), QStringLiteral("139.7"));
    EXPECT_TRUE(arv().isLoading());
    lastFetch().answer({1.2});

    setHome(QStringLiteral("36.1"), QStringLiteral("139.7"));
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(lastFetch().latitude, 36.1);
    EXPECT_TRUE(arv().isLoading());
    lastFetch().answer({1.3});
    EXPECT_EQ(arv().value, 1.3);

    // Trimmed and parsed, this is 36.1 again. Points are compared as numbers and not as text, so
    // no third fetch starts.
    setHome(QStringLiteral(" 36.10"), QStringLiteral("139.7"));  // the same point typed another way
    scope->read(settingsProvider).update([](const Settings& current) {
        Settings::Changes changes;
        changes.themeSeed = 3;
        return current.copyWith(changes);
    });
    EXPECT_EQ(fetches.size(), 2u);

    account->signIn(QStringLiteral("alice"));  // a new service on a new feed
    // The sign-in replaces the service, and disposing the old one disposes its feed. The point is
    // unchanged, but the new service is asked again.
    EXPECT_EQ(servicesMade, 2);
    EXPECT_EQ(account->feedsDisposed, 1);
    ASSERT_EQ(fetches.size(), 3u);
    lastFetch().answer({1.6});
    EXPECT_EQ(arv().value, 1.6);
}

TEST_F(LocalGroundArvTest, OnlyTheLatestFetchAnswers) {
    EXPECT_EQ(arv().value, 1.0);  // no home point yet
    setHome(QStringLiteral("35"), QStringLiteral("139"));
    setHome(QStringLiteral("36"), QStringLiteral("139"));
    setHome(QStringLiteral("37"), QStringLiteral("139"));
    // A newer point does not cancel the older fetches. All three stay open, so any of them may
    // still answer.
    ASSERT_EQ(fetches.size(), 3u);
    fetches[0]->answer({2.0});  // older than the running one
    EXPECT_TRUE(arv().isLoading());
    fetches[2]->answer({1.5});
    // Point 37 has already answered 1.5; the 2.2 for point 36 comes later in time but belongs to
    // an older request and is dropped.
    fetches[1]->answer({2.2});  // older than the answered one
    EXPECT_EQ(arv().value, 1.5);
}

TEST_F(LocalGroundArvTest, AFailingFetchIsAnErrorUntilTheNextAnswer) {
    setHome(QStringLiteral("35.6"), QStringLiteral("139.7"));
    EXPECT_TRUE(arv().isLoading());
    lastFetch().fail();
    // The error is the text of the exception. No value is kept beside it, so valueOr falls back to
    // its argument.
    EXPECT_EQ(arv().error, QStringLiteral("feed offline"));
    EXPECT_FALSE(arv().value);
    EXPECT_EQ(arv().valueOr(1.0), 1.0);

    setHome(QStringLiteral("35.7"), QStringLiteral("139.7"));
    lastFetch().answer({1.9});
    EXPECT_EQ(arv().value, 1.9);
    EXPECT_FALSE(arv().error);
}

TEST_F(LocalGroundArvTest, AFetchThatOutlivesTheScopeOnlyLetsGoOfItsService) {
    setHome(QStringLiteral("35.6"), QStringLiteral("139.7"));
    EXPECT_TRUE(arv().isLoading());
    // Destroys the provider and the service notifier while the fetch is waiting. The answer below
    // must not reach them; it only lets the coroutine finish and release the service.
    scope.reset();
    EXPECT_EQ(servicesAlive, 1);  // the running fetch still holds it
    lastFetch().answer({1.5});
    EXPECT_EQ(servicesAlive, 0);
}

TEST_F(LocalGroundArvTest, ATestRunAnswersOneWithoutAsking) {
    setHome(QStringLiteral("35.6"), QStringLiteral("139.7"));
    // Set after setHome but before the first arv(), which is early enough because the provider
    // does not exist until then.
    qputenv(test_run::kVariable, "1");
    EXPECT_EQ(arv().value, 1.0);
    setHome(QStringLiteral("36"), QStringLiteral("139.7"));
    EXPECT_EQ(arv().value, 1.0);
    EXPECT_EQ(servicesMade, 0);
    EXPECT_TRUE(fetches.empty());
}

}  // namespace
}  // namespace varnek
