/*
 * Drives an ObsClient against a FakeObsServer over loopback sockets and checks the handshake,
 * request numbering, refusals, time-outs, events and the loss of the connection. The fixture's
 * connected() returns a client whose handshake is over; tests that need to watch the handshake or
 * make it fail build the client themselves. Frames arrive through the event loop, so a test waits
 * with waitUntilReady or eventually before it looks at what the server or client received.
 * Time-outs follow the fixture's VirtualClock instead, which a test advances by hand. A finished
 * task is then read with resultOf, succeeded or failureOf.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "obs/fake_obs_server.h"
#include "services/obs/obs_client.h"
#include "services/obs/obs_exception.h"
#include "support/eventually.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeObsServer;
using testing::resultOf;
using testing::VirtualClock;
using testing::waitUntilReady;

// The ObsException a completed task failed with; a test failure when it succeeded
// or failed otherwise.
template <typename T>
ObsException failureOf(QCoro::Task<T>& task) {
    // The coroutine below reaches these locals through the lambda's captures, and the lambda is
    // gone at the end of its statement. Call this with a finished task, so that the coroutine has
    // run to its end by then.
    std::optional<ObsException> failure;
    bool other = false;
    // Completes at once: awaiting a completed task does not suspend.
    [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (const ObsException& error) {
            failure = error;
        } catch (...) {
            other = true;
        }
    }();
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(other) << "failed with another exception";
    if (!failure) {
        ADD_FAILURE() << "the task did not fail";
        // The test is already marked as failed here, but a value must still be returned, and
        // dereferencing the empty optional below would be undefined.
        return ObsException(QString());
    }
    return *failure;
}

// True when a completed task<void> succeeded.
bool succeeded(QCoro::Task<void>& task) {
    bool failed = false;
    [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            failed = true;
        }
    }();
    // A task that is still suspended counts as not succeeded, so a caller that forgot to wait gets
    // false.
    return task.isReady() && !failed;
}

class ObsClientTest : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function with a
    // result. After a failed handshake the client is therefore still returned, and the test goes
    // on with one that is not connected.
    std::unique_ptr<ObsClient> connected(FakeObsServer& server, const QString& password = {}) {
        auto client = std::make_unique<ObsClient>(QStringLiteral("127.0.0.1"), server.port(),
                                                  password, clock);
        auto task = client->connect();
        EXPECT_TRUE(waitUntilReady(task));
        EXPECT_TRUE(succeeded(task));
        return client;
    }

    // A fixture member, so it outlives the clients that a test body creates with it.
    VirtualClock clock;
};

TEST(ObsExceptionText, NamesMessageAndCode) {
    EXPECT_EQ(ObsException(QStringLiteral("timeout")).toString(),
              QStringLiteral("ObsException(timeout)"));
    EXPECT_EQ(ObsException(QStringLiteral("authentication failed"), 4009).toString(),
              QStringLiteral("ObsException(authentication failed, code=4009)"));
    // The message holds place markers of its own. Filling in message and code with chained arg()
    // calls would put the 7 into the message's %1, so this text must come through untouched.
    EXPECT_EQ(ObsException(QStringLiteral("odd %1 %2"), 7).toString(),
              QStringLiteral("ObsException(odd %1 %2, code=7)"));
}

TEST_F(ObsClientTest, ProofIsAcceptedAndRequestsAreNumberedPerClient) {
    FakeObsServer server(QStringLiteral("sésame"));
    auto first = connected(server, QStringLiteral("sésame"));
    EXPECT_TRUE(first->isConnected());

    // The handshake is over, so the first recorded frame is the client's identify message, ahead
    // of any request.
    ASSERT_FALSE(server.frames.empty());
    const json identify = server.frames.front();
    EXPECT_EQ(identify["op"], 1);
    EXPECT_EQ(identify["d"]["rpcVersion"], 1);
    EXPECT_EQ(identify["d"]["eventSubscriptions"], 64);
    // Client and helper must hash the same bytes, and the accented letter makes the password's
    // text encoding matter. The salt and challenge have to equal the ones in the fake server's
    // greeting.
    EXPECT_EQ(
        QString::fromStdString(identify["d"]["authentication"].get<std::string>()),
        testing::expectedObsProof(QStringLiteral("sésame"),
                                  QStringLiteral("lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI="),
                                  QStringLiteral("+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=")));

    auto status = first->request(QStringLiteral("GetRecordStatus"));
    ASSERT_TRUE(waitUntilReady(status));
    EXPECT_EQ(resultOf(status), (json{{"outputActive", false}}));
    auto parameter =
        first->request(QStringLiteral("GetProfileParameter"),
                       json{{"parameterCategory", "Output"}, {"parameterName", "Mode"}});
    ASSERT_TRUE(waitUntilReady(parameter));
    EXPECT_EQ(resultOf(parameter)["parameterValue"], "Simple");
    first->close();

    auto second = connected(server, QStringLiteral("sésame"));
    auto again = second->request(QStringLiteral("GetRecordStatus"));
    ASSERT_TRUE(waitUntilReady(again));

    // The server keeps one list across both connections. Its third entry is the second client's
    // first request, so the numbering starts again at vk1 instead of going on to vk3.
    ASSERT_EQ(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[0].id, QStringLiteral("vk1"));
    EXPECT_EQ(server.requests[1].id, QStringLiteral("vk2"));
    EXPECT_EQ(server.requests[2].id, QStringLiteral("vk1"));
    EXPECT_TRUE(server.requests[0].data.is_null()) << "no requestData without data";
    EXPECT_EQ(server.requests[1].data["parameterName"], "Mode");
}

TEST_F(ObsClientTest, IdentifyCarriesNoProofWhenTheGreetingAsksForNone) {
    FakeObsServer server;
    auto client = connected(server, QStringLiteral("configured anyway"));
    ASSERT_FALSE(server.rawFrames.empty());
    // Compared as raw text, which fixes the order of the keys as well as the missing
    // authentication member. The parsed copy in server.frames would not show the order, because
    // nlohmann::json sorts its keys.
    EXPECT_EQ(server.rawFrames.front(),
              QStringLiteral(R"({"op":1,"d":{"rpcVersion":1,"eventSubscriptions":64}})"));
}

TEST_F(ObsClientTest, WrongOrMissingPasswordFailsAsAuthenticationNotTimeout) {
    // A wrong password and no password must both surface as the server's close code 4009. Each
    // round has its own server and client, as a client is done after a failed handshake.
    for (const QString& password : {QStringLiteral("wrong"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        FakeObsServer server(QStringLiteral("right"));
        ObsClient client(QStringLiteral("127.0.0.1"), server.port(), password, clock);
        auto task = client.connect();
        ASSERT_TRUE(waitUntilReady(task));
        const ObsException error = failureOf(task);
        EXPECT_EQ(error.message(), QStringLiteral("authentication failed"));
        EXPECT_EQ(error.code(), 4009);
        EXPECT_FALSE(client.isConnected());
        EXPECT_TRUE(client.isDone());
    }
}

TEST_F(ObsClientTest, MissingGreetingTimesOutAfterFiveSeconds) {
    FakeObsServer server;
    server.sendHello = false;
    ObsClient client(QStringLiteral("127.0.0.1"), server.port(), QString(), clock);
    QSignalSpy done(&client, &ObsClient::done);
    auto task = client.connect();
    // Time moves only once the server holds the connection, so what runs out is the wait for the
    // greeting and not the opening of the socket.
    ASSERT_TRUE(testing::eventually([&] { return server.openConnections() == 1; }));
    clock.advance(4'999);
    EXPECT_FALSE(task.isReady()) << "not before the five seconds";
    clock.advance(1);
    // The clock has reached 4'999 + 1 = 5'000 ms. The task may still need a turn of the event loop
    // to finish, hence the wait.
    ASSERT_TRUE(testing::eventually([&] { return task.isReady(); }));
    EXPECT_EQ(failureOf(task).message(), QStringLiteral("timeout"));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(testing::eventually([&] { return server.openConnections() == 0; }))
        << "the socket is closed after the time-out";
}

TEST_F(ObsClientTest, NothingListeningFailsWithTheSocketError) {
    // Port 0 lets the system pick an unused port. Closing the probe leaves a number on which
    // nothing listens, so the connection attempt is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = probe.serverPort();
    probe.close();
    ObsClient client(QStringLiteral("127.0.0.1"), freePort, QString(), clock);
    auto task = client.connect();
    ASSERT_TRUE(waitUntilReady(task));
    const ObsException error = failureOf(task);
    EXPECT_FALSE(error.message().isEmpty());
    // The virtual clock is never advanced here, so the failure has to come from the socket. There
    // was no close frame either, which is why the error carries no code.
    EXPECT_NE(error.message(), QStringLiteral("timeout"));
    EXPECT_FALSE(error.code().has_value());
}

TEST_F(ObsClientTest, RequestBeforeConnectSendsNothingAndSecondConnectIsRefused) {
    FakeObsServer server;
    ObsClient client(QStringLiteral("127.0.0.1"), server.port(), QString(), clock);
    auto early = client.request(QStringLiteral("GetRecordStatus"));
    ASSERT_TRUE(early.isReady());
    EXPECT_EQ(failureOf(early).message(), QStringLiteral("not connected"));

    auto first = client.connect();
    // Made while the first handshake is still under way. The refusal comes at once and must leave
    // the first attempt intact, as the checks below show.
    auto second = client.connect();
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(failureOf(second).message(), QStringLiteral("already connected"));
    ASSERT_TRUE(waitUntilReady(first));
    EXPECT_TRUE(succeeded(first));
    auto request = client.request(QStringLiteral("GetRecordStatus"));
    ASSERT_TRUE(waitUntilReady(request));
    EXPECT_NO_THROW(resultOf(request));
    EXPECT_EQ(server.requests.size(), 1u) << "the early request never reached the server";
    // The early request used up no number, so the first one that is really sent is vk1.
    EXPECT_EQ(server.requests[0].id, QStringLiteral("vk1"));
}

TEST_F(ObsClientTest, RefusedRequestCarriesTypeCommentAndCode) {
    struct Case {
        FakeObsServer::Failure failure;
        QString message;
    };
    // The message is the request type followed by the server's comment, or by "failed" when there
    // is none. The code is passed on as it came and stays empty when the server gave none.
    const Case cases[] = {
        {{501, QStringLiteral("Output is already active.")},
         QStringLiteral("StartRecord: Output is already active.")},
        {{501, std::nullopt}, QStringLiteral("StartRecord: failed")},
        {{std::nullopt, std::nullopt}, QStringLiteral("StartRecord: failed")},
    };
    FakeObsServer server;
    auto client = connected(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Replacing the entry changes the answer to the next request, so the three rounds can
        // share one connection.
        server.failures[QStringLiteral("StartRecord")] = c.failure;
        auto task = client->request(QStringLiteral("StartRecord"));
        ASSERT_TRUE(waitUntilReady(task));
        const ObsException error = failureOf(task);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.code(), c.failure.code);
    }
    EXPECT_TRUE(client->isConnected()) << "a refused request keeps the connection";
}

TEST_F(ObsClientTest, LateUnknownAndMalformedFramesChangeNothing) {
    FakeObsServer server;
    server.silentTypes << QStringLiteral("StopRecord");
    auto client = connected(server);
    QSignalSpy events(client.get(), &ObsClient::serverEvent);

    auto slow = client->request(QStringLiteral("StopRecord"));
    // The request must have arrived before the clock moves, because requests[0] is also what the
    // late answer further down replies to.
    ASSERT_TRUE(testing::eventually([&] { return server.requests.size() == 1; }));
    clock.advance(ObsClient::kRequestTimeoutMs - 1);
    EXPECT_FALSE(slow.isReady());
    clock.advance(1);
    ASSERT_TRUE(testing::eventually([&] { return slow.isReady(); }));
    EXPECT_EQ(failureOf(slow).message(), QStringLiteral("StopRecord: timeout"));

    // The late answer, an answer nobody asked for, and frames that are no message.
    server.respond(server.requests[0], true, {{"outputPath", "/late.mkv"}});
    // This client never handed out vk99, so the answer matches no pending request.
    server.respond({QStringLiteral("GetStats"), QStringLiteral("vk99"), {}}, true, {});
    server.sendToAll(QStringLiteral("not json"));
    server.sendToAll(QStringLiteral("[1,2]"));
    // Valid JSON with members of the wrong type: here eventType is a number, and in the next frame
    // op is a string. Neither may be emitted as an event.
    server.sendToAll(QStringLiteral(R"({"op":5,"d":{"eventType":7}})"));
    server.sendToAll(QStringLiteral(R"({"op":"5","d":{"eventType":"X"}})"));
    // 2^32 + 5: no op, rather than the event it would wrap to.
    server.sendToAll(QStringLiteral(R"({"op":4294967301,"d":{"eventType":"X"}})"));
    // Nested past what copying an event's data can take on the stack.
    server.sendToAll(QStringLiteral(R"({"op":5,"d":{"eventType":"X","eventData":{"a":)") +
                     QString(100'000, u'[') + QString(100'000, u']') + QStringLiteral("}}}"));

    // Messages on one connection arrive in order. Once this answer is in, the frames sent before
    // it have been handled, and only then does the zero event count below mean anything.
    auto next = client->request(QStringLiteral("GetRecordStatus"));
    ASSERT_TRUE(waitUntilReady(next));
    EXPECT_EQ(resultOf(next), (json{{"outputActive", false}}));
    // The request that timed out keeps vk1; its number is not given out again.
    EXPECT_EQ(server.requests.back().id, QStringLiteral("vk2"));
    EXPECT_EQ(events.count(), 0);
    EXPECT_TRUE(client->isConnected());
}

TEST_F(ObsClientTest, EventsArriveUntilTheServerClosesThenPendingRequestsAreLost) {
    FakeObsServer server;
    server.silentTypes << QStringLiteral("StopRecord");
    auto client = connected(server);
    std::vector<ObsEvent> received;
    QObject::connect(client.get(), &ObsClient::serverEvent,
                     [&](const ObsEvent& event) { received.push_back(event); });
    QSignalSpy done(client.get(), &ObsClient::done);

    server.sendEvent(QStringLiteral("RecordStateChanged"),
                     {{"outputState", "OBS_WEBSOCKET_OUTPUT_STARTED"}});
    // The eventData here is a string and not an object. The event is still delivered, with an
    // empty object in its place.
    server.sendToAll(
        QStringLiteral(R"({"op":5,"d":{"eventType":"ReplayBufferSaved","eventData":"x"}})"));
    ASSERT_TRUE(testing::eventually([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].eventType, QStringLiteral("RecordStateChanged"));
    EXPECT_EQ(received[0].eventData["outputState"], "OBS_WEBSOCKET_OUTPUT_STARTED");
    EXPECT_EQ(received[1].eventData, json::object());

    auto pending = client->request(QStringLiteral("StopRecord"));
    // Closing before the request has arrived would test a different path; here it is surely in
    // flight when the connection goes.
    ASSERT_TRUE(testing::eventually([&] { return server.requests.size() == 1; }));
    server.closeAll(1001);
    ASSERT_TRUE(waitUntilReady(pending));
    EXPECT_EQ(failureOf(pending).message(), QStringLiteral("connection lost"));
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(client->isConnected());
    auto after = client->request(QStringLiteral("GetRecordStatus"));
    // A request made after the loss fails immediately as "not connected", while the one in flight
    // failed as "connection lost".
    ASSERT_TRUE(after.isReady());
    EXPECT_EQ(failureOf(after).message(), QStringLiteral("not connected"));
}

}  // namespace
}  // namespace varnek
