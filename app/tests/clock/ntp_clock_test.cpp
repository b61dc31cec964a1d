/*
 * Tests NtpClock against a local HTTPS server and a virtual clock, so that round trips, timeouts
 * and resync intervals are exact and need no real waiting. A test sets how the server answers,
 * runs ensureSynced() and then checks both the clock's state and the number of requests that
 * arrived. Held requests let virtual time pass between sending and answering. Because a recent
 * attempt suppresses the next one, tests with several cases build a new NtpClock for each.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "endpoints/service_endpoints.h"
#include "services/ntp/ntp_clock.h"
#include "support/eventually.h"
#include "support/servers/local_http_server.h"
#include "support/servers/tls_identity.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::LocalHttpServer;
using testing::TlsIdentity;
using testing::VirtualClock;
using testing::waitUntilReady;

// The one error text expected for every kind of failure here, whether status, body, offset,
// timeout or TLS.
const QString kUnavailable = QStringLiteral("网关时间不可用");

// Made once and shared, because the server's certificate and the trust given to the clients must
// come from the same identity.
const TlsIdentity& identity() {
    static const TlsIdentity tls = TlsIdentity::throwaway();
    return tls;
}

QByteArray timeBody(qint64 unixMillis) {
    return QByteArrayLiteral("{\"unixMillis\":") + QByteArray::number(unixMillis) + '}';
}

class NtpClockTest : public ::testing::Test {
protected:
    NtpClockTest() { answerWithOffset(0); }

    // The server's clock runs offsetMs ahead of the virtual wall clock.
    void answerWithOffset(qint64 offsetMs) {
        // The wall clock is read when a request arrives, not when the handler is set, so the
        // offset stays right after the clock advances.
        server.setHandler([this, offsetMs](const HttpRequest&) {
            return HttpResponse{
                .status = 200, .body = timeBody(clock.nowMs() + offsetMs), .headers = {}};
        });
    }
    void answerWith(int status, const QByteArray& body) {
        // Copies status and body, since the handler outlives this call.
        server.setHandler([=](const HttpRequest&) { return HttpResponse{status, body, {}}; });
    }
    void holdRequests() {
        // An empty optional keeps the request open until answerHeld() or until the client hangs
        // up.
        server.setHandler([](const HttpRequest&) { return std::optional<HttpResponse>{}; });
    }
    // Runs ensureSynced to its end; false when it sent nothing at all.
    bool ensureSynced(NtpClock& target) {
        // Comparing the request counts tells a call that a guard suppressed from one that reached
        // the server and failed; both end normally.
        const std::size_t before = server.requests().size();
        const QCoro::Task<void> task = target.ensureSynced();
        EXPECT_TRUE(waitUntilReady(task));
        return server.requests().size() > before;
    }
    bool ensureSynced() { return ensureSynced(ntp); }

    VirtualClock clock{1'700'000'000'000};
    LocalHttpServer server{identity()};
    // Declared last because it is built from the clock and the server's address, and so it is also
    // destroyed before them.
    NtpClock ntp{clock, server.baseUrl(), identity().clientTrust()};
};

// The offset is the server time minus the middle of the exchange. In the third row the half trip
// is -1, so the middle is 1'002 and the offset 3'998; rounding down to -2 would give 3'999.
TEST(ComputeClockOffset, HalvesTheRoundTripTowardZero) {
    struct Case {
        qint64 receive, send, server, offset;
    };
    const Case cases[] = {
        {1'100, 1'000, 5'000, 3'950},  // server - (send + round trip / 2)
        {1'001, 1'000, 5'000, 4'000},  // half a millisecond is dropped
        {1'000, 1'003, 5'000, 3'998},  // negative round trip: -1.5 truncates to -1
        {1'000, 1'000, 0, -1'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(computeClockOffset(c.receive, c.send, c.server), c.offset);
    }
}

TEST_F(NtpClockTest, MeasuresTheOffsetWithOneGetOfTheTimePath) {
    answerWithOffset(3'950);
    EXPECT_TRUE(ensureSynced());

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/v1/time");
    EXPECT_TRUE(server.requests()[0].body.isEmpty());
    EXPECT_TRUE(ntp.synced());
    // Virtual time stands still during the exchange, so the round trip is zero and the offset
    // comes out exactly.
    EXPECT_EQ(ntp.offsetMs(), 3'950);
    EXPECT_EQ(ntp.host(), QStringLiteral("127.0.0.1"));
    // The success is stamped with the local wall clock, without the measured offset.
    EXPECT_EQ(ntp.lastSuccessMs(), clock.nowMs());
    EXPECT_EQ(ntp.error(), std::nullopt);
}

TEST(NtpClockEndpoint, IsTheTimePathOnTheServiceOriginOverHttps) {
    VirtualClock clock;
    // Host and port are kept, while scheme, path, query and fragment are all replaced.
    const NtpClock fromPath(clock, QUrl(QStringLiteral("http://example.org:8443/api/?x=1#top")));
    EXPECT_EQ(fromPath.endpoint(), QUrl(QStringLiteral("https://example.org:8443/v1/time")));
    const NtpClock byDefault(clock, ServiceEndpoints::builtIn().serviceBase);
    EXPECT_EQ(byDefault.endpoint(), QUrl(QStringLiteral("https://api.varnek.app/v1/time")));
}

TEST_F(NtpClockTest, ConcurrentCallsShareOneExchange) {
    // Holding the answer keeps the exchange open while all three calls are made. Even syncNow()
    // joins it rather than starting its own, and a single answer releases every waiter.
    holdRequests();
    const QCoro::Task<void> first = ntp.ensureSynced();
    const QCoro::Task<void> second = ntp.ensureSynced();
    const QCoro::Task<void> forced = ntp.syncNow();
    ASSERT_TRUE(server.waitForRequests(1));
    server.answerHeld(HttpResponse{.status = 200, .body = timeBody(clock.nowMs()), .headers = {}});

    EXPECT_TRUE(waitUntilReady(first));
    EXPECT_TRUE(waitUntilReady(second));
    EXPECT_TRUE(waitUntilReady(forced));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(ntp.synced());
}

TEST_F(NtpClockTest, RetriesOnlyFifteenSecondsAfterAFailedAttemptBegan) {
    answerWith(500, {});
    EXPECT_TRUE(ensureSynced());
    EXPECT_FALSE(ntp.synced());

    // 10 seconds after the failed attempt nothing is sent; 5 more make exactly 15, which is
    // already enough.
    clock.advance(10'000);
    EXPECT_FALSE(ensureSynced());
    clock.advance(5'000);
    EXPECT_TRUE(ensureSynced());
}

// A new connection for each sample would time a TLS handshake as part of the round trip, and
// start another HTTP thread each time.
TEST_F(NtpClockTest, ExchangesShareOneConnection) {
    EXPECT_TRUE(ensureSynced());
    // Without the advance the next call would send nothing and the connection count would prove
    // nothing.
    clock.advance(NtpClock::kResyncIntervalMs);
    EXPECT_TRUE(ensureSynced());
    clock.advance(NtpClock::kResyncIntervalMs);
    EXPECT_TRUE(ensureSynced());

    EXPECT_TRUE(ntp.synced());
    EXPECT_EQ(server.requests().size(), 3U);
    EXPECT_EQ(server.connections(), 1U);
}

TEST_F(NtpClockTest, ResyncsThirtyMinutesAfterASuccessAndAFailureKeepsTheLastSuccess) {
    answerWithOffset(1'234);
    EXPECT_TRUE(ensureSynced());
    const std::optional<qint64> success = ntp.lastSuccessMs();

    clock.advance(29 * 60'000);
    EXPECT_FALSE(ensureSynced());
    clock.advance(60'000);
    answerWith(503, {});
    EXPECT_TRUE(ensureSynced());

    // The failure discards the old offset of 1'234 and returns to 0; only the time of the last
    // success survives.
    EXPECT_FALSE(ntp.synced());
    EXPECT_EQ(ntp.offsetMs(), 0);
    EXPECT_EQ(ntp.error(), kUnavailable);
    EXPECT_EQ(ntp.lastSuccessMs(), success);
    EXPECT_EQ(ntp.host(), QStringLiteral("127.0.0.1"));
}

// The guards count elapsed time, not wall time. After the jump forward the wall clock shows two
// hours since the success, yet nothing is due. After the jump back and 30 minutes it still reads
// 90 minutes before the success, yet a resync is due.
TEST_F(NtpClockTest, WallClockJumpsNeitherStallNorHurryTheGuards) {
    EXPECT_TRUE(ensureSynced());
    const qint64 wall = clock.nowMs();

    clock.setWallMs(wall + 2 * 3'600'000);
    EXPECT_FALSE(ensureSynced());

    clock.setWallMs(wall - 2 * 3'600'000);
    clock.advance(30 * 60'000);
    EXPECT_TRUE(ensureSynced());
    EXPECT_TRUE(ntp.synced());
}

TEST_F(NtpClockTest, ReadsAnswersUpTo1024Bytes) {
    for (const qsizetype size : {1024, 1025}) {
        SCOPED_TRACE(size);
        NtpClock fresh(clock, server.baseUrl(), identity().clientTrust());
        // Trailing spaces leave the JSON valid, so the length alone decides between the two sizes.
        const QByteArray body = timeBody(clock.nowMs()).leftJustified(size, ' ');
        ASSERT_EQ(body.size(), size);
        answerWith(200, body);
        EXPECT_TRUE(ensureSynced(fresh));
        EXPECT_EQ(fresh.synced(), size == 1024);
    }
}

TEST_F(NtpClockTest, RejectsEveryOtherAnswer) {
    const qint64 now = clock.nowMs();
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    };
    // Most bodies carry the correct time, so each row fails for the reason it names. The UTF-8 row
    // drops the closing brace, adds a member holding the stray byte and closes the object again;
    // the 404 and 500 rows have a perfect body.
    const Case cases[] = {
        {"fractional millis", 200, "{\"unixMillis\":1.7e12}"},
        {"whole number written with a fraction", 200,
         "{\"unixMillis\":" + QByteArray::number(now) + ".0}"},
        {"negative millis", 200, "{\"unixMillis\":-5}"},
        {"beyond the last date", 200, "{\"unixMillis\":8640000000000001}"},
        {"millis as text", 200, "{\"unixMillis\":\"" + QByteArray::number(now) + "\"}"},
        {"no millis", 200, "{\"time\":" + QByteArray::number(now) + "}"},
        {"an array", 200, "[" + QByteArray::number(now) + "]"},
        {"not JSON", 200, "unixMillis=" + QByteArray::number(now)},
        {"malformed UTF-8", 200, timeBody(now).chopped(1) + ",\"x\":\"\xff\"}"},
        {"empty", 200, ""},
        {"not found", 404, timeBody(now)},
        {"server error", 500, timeBody(now)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared clock would stay silent for 15 seconds after the first failure and leave the
        // later cases untested.
        NtpClock fresh(clock, server.baseUrl(), identity().clientTrust());
        answerWith(c.status, c.body);
        EXPECT_TRUE(ensureSynced(fresh));
        EXPECT_FALSE(fresh.synced());
        EXPECT_EQ(fresh.error(), kUnavailable);
    }
}

TEST_F(NtpClockTest, DoesNotFollowRedirects) {
    server.setHandler([this](const HttpRequest& request) {
        // The target would give a valid time, so a client that followed the redirect would end up
        // synced.
        if (request.target == "/elsewhere") {
            return HttpResponse{.status = 200, .body = timeBody(clock.nowMs()), .headers = {}};
        }
        const QByteArray location = server.baseUrl().toEncoded() + "/elsewhere";
        return HttpResponse{.status = 302, .body = {}, .headers = {{"Location", location}}};
    });
    EXPECT_TRUE(ensureSynced());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(ntp.synced());
    EXPECT_EQ(ntp.error(), kUnavailable);
}

// The limit applies in both directions and includes 600'000 itself. A rejected offset is not
// clamped: the clock stays at 0.
TEST_F(NtpClockTest, AcceptsOffsetsUpToTenMinutes) {
    struct Case {
        qint64 offset;
        bool accepted;
    };
    for (const Case c :
         {Case{599'000, true}, Case{-600'000, true}, Case{601'000, false}, Case{-601'000, false}}) {
        SCOPED_TRACE(c.offset);
        NtpClock fresh(clock, server.baseUrl(), identity().clientTrust());
        answerWithOffset(c.offset);
        EXPECT_TRUE(ensureSynced(fresh));
        EXPECT_EQ(fresh.synced(), c.accepted);
        EXPECT_EQ(fresh.offsetMs(), c.accepted ? c.offset : 0);
    }
}

TEST_F(NtpClockTest, RejectsRoundTripsLongerThanThreeSeconds) {
    for (const qint64 roundTrip : {3'000, 3'500}) {
        SCOPED_TRACE(roundTrip);
        NtpClock fresh(clock, server.baseUrl(), identity().clientTrust());
        holdRequests();
        // Requests of the earlier round are still counted, so the wait is for one more than
        // before.
        const std::size_t before = server.requests().size();
        const QCoro::Task<void> task = fresh.ensureSynced();
        // The request must have arrived before time moves, or the advance might not fall between
        // sending and receiving.
        ASSERT_TRUE(server.waitForRequests(before + 1));
        clock.advance(roundTrip);
        // A plausible server time: the moment of the answer.
        server.answerHeld(
            HttpResponse{.status = 200, .body = timeBody(clock.nowMs()), .headers = {}});
        ASSERT_TRUE(waitUntilReady(task));
        EXPECT_EQ(fresh.synced(), roundTrip == 3'000);
        // The answer carries the time of receipt. With 3'000 the middle of the exchange lies 1'500
        // earlier, so the measured offset is 1'500 although the two clocks agree.
        EXPECT_EQ(fresh.offsetMs(), roundTrip == 3'000 ? roundTrip / 2 : 0);
    }
}

TEST_F(NtpClockTest, GivesUpOnASilentServerAfterFourSeconds) {
    holdRequests();
    const QCoro::Task<void> task = ntp.ensureSynced();
    ASSERT_TRUE(server.waitForRequests(1));
    // The timeout runs on the virtual clock: one millisecond short of four seconds the task still
    // waits, and the last one ends it.
    clock.advance(3'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_TRUE(waitUntilReady(task));
    EXPECT_FALSE(ntp.synced());
    EXPECT_EQ(ntp.error(), kUnavailable);

    // The client hangs up on the request it gave up, so no late answer can count.
    EXPECT_TRUE(testing::eventually([&] { return server.heldRequests() == 0; }));
    EXPECT_FALSE(ntp.synced());
}

TEST_F(NtpClockTest, TrustsOnlyTheConfiguredAuthorities) {
    // No trust is passed, so the throwaway certificate is not accepted. The handshake fails before
    // any HTTP request is sent, which is why the server sees none.
    NtpClock systemTrust(clock, server.baseUrl());
    EXPECT_TRUE(waitUntilReady(systemTrust.ensureSynced()));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(systemTrust.synced());
    EXPECT_EQ(systemTrust.error(), kUnavailable);
}

TEST_F(NtpClockTest, WaitersWakeWhenTheClockGoesAway) {
    holdRequests();
    // Held by pointer so that it can be destroyed while the two tasks still wait on it; both must
    // then finish instead of staying suspended.
    auto doomed = std::make_unique<NtpClock>(clock, server.baseUrl(), identity().clientTrust());
    const QCoro::Task<void> joined = doomed->syncNow();
    const QCoro::Task<void> ensured = doomed->ensureSynced();
    ASSERT_TRUE(server.waitForRequests(1));
    doomed.reset();
    EXPECT_TRUE(waitUntilReady(joined));
    EXPECT_TRUE(waitUntilReady(ensured));
}

}  // namespace
}  // namespace varnek
