#include "dmdata_fixture.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "support/eventually.h"

// A DMDATA gateway destroyed while its coroutines wait on the secure store or on the hosts, as
// the sources page or the home screen drops it: once the loop has nothing left to do, nothing
// has run in the freed gateway (the sanitizers stop the program at the first touch) and no
// status or telegram came after it went.
namespace varnek::testing {
namespace {

// The secure store answers after this much of the clock's time: the gateway certainly waits.
constexpr qint64 kStoreLatencyMs = 1'000;

class DmdataDisposalTest : public DmdataFixture {
protected:
    DmdataDisposalTest() {
        standin.addApiKey(QStringLiteral("key-1"));
        standin.contracts = nlohmann::json::array({{{"id", 1},
                                                    {"planId", 1},
                                                    {"planName", "plan"},
                                                    {"classification", "eew.forecast"},
                                                    {"price", {{"day", 0}, {"month", 0}}},
                                                    {"start", "2024-01-01T00:00:00+09:00"},
                                                    {"isValid", true},
                                                    {"connectionCounts", 1}}});
    }

    DmdataCredentialStore store() {
        return DmdataCredentialStore(slowSecrets, dataDir.filePath(QStringLiteral("legacy.json")));
    }
    void makeGateway() {
        gateway = std::make_unique<DmdataLiveGateway>(
            clock, DmdataHosts{standin.authBase(), standin.apiBase(), standin.clientTrust()},
            store(), [this](const DmdataFeed&) { callsAfterGone += gone ? 1 : 0; },
            [this](const DmdataStatus&) { callsAfterGone += gone ? 1 : 0; });
    }
    // Runs the task while the clock passes the store's latency, and nothing longer.
    template <typename T>
    void passingLatency(QCoro::Task<T> task) {
        QCoro::Task<Completion<T>> done = complete(std::move(task));
        EXPECT_TRUE(eventually([&] {
            const std::optional<qint64> next = clock.msToNextTimer();
            if (next && *next <= kStoreLatencyMs) {
                clock.advance(*next);
            }
            return done.isReady();
        }));
    }
    void storeApiKey() {
        DmdataCredentials record;
        record.mode = DmdataAuthMode::apiKey;
        record.apiKey = QStringLiteral("key-1");
        DmdataCredentialStore saving = store();
        passingLatency(saving.save(record));
    }
    void destroyAndSettle() {
        gone = true;
        gateway.reset();
        clock.advance(600'000);
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(callsAfterGone, 0);
    }

    std::shared_ptr<FakeSecureStore> slowSecrets =
        std::make_shared<FakeSecureStore>(clock, kStoreLatencyMs);
    std::unique_ptr<DmdataLiveGateway> gateway;
    bool gone = false;
    int callsAfterGone = 0;
};

TEST_F(DmdataDisposalTest, WhileItsCredentialsAreLoaded) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored binding" : "none stored");
        if (stored) {
            storeApiKey();
        }
        gone = false;
        makeGateway();
        gateway->initialize();
        destroyAndSettle();
    }
}

TEST_F(DmdataDisposalTest, WhileTheBindingIsSavedOrForgotten) {
    makeGateway();
    gateway->bindApiKey(QStringLiteral("key-1"));
    destroyAndSettle();

    gone = false;
    makeGateway();
    passingLatency(gateway->initialize());
    ASSERT_TRUE(gateway->auth().isBound());
    gateway->unbind();
    destroyAndSettle();
    // The binding is forgotten in the store all the same.
    DmdataCredentialStore reading = store();
    QCoro::Task<DmdataCredentials> loading = reading.load();
    passingLatency([](QCoro::Task<DmdataCredentials> load) -> QCoro::Task<void> {
        EXPECT_FALSE((co_await std::move(load)).isBound());
    }(std::move(loading)));
}

TEST_F(DmdataDisposalTest, WhileAContractCheckIsOnTheWire) {
    storeApiKey();
    makeGateway();
    passingLatency(gateway->initialize());
    standin.holdApiRequests = true;
    gateway->configure(true, true, true, true);
    ASSERT_TRUE(eventually([&] { return !standin.apiRequests().empty(); }));
    destroyAndSettle();
}

}  // namespace
}  // namespace varnek::testing
