/*
 * Checks how CloudApi turns a path and a CloudCall into a request, and the answer into either JSON
 * or a CloudError. The fixture points a real network client at a local TLS server, so headers,
 * sizes and redirects are judged by what crosses the wire, while time comes from a virtual clock
 * that the tests move by hand. A test first sets the server's handler, then starts a call and
 * waits for its task; succeed() and fail() do the last two steps and unpack the outcome.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include "net/network_http_client.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "support/qt_printers.h"
#include "support/servers/local_http_server.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto kDeviceId = "VK-5F21-3BED-17B6";  // the identity of machine id "foobar"

// Members are built in the order they are declared and destroyed in reverse. The TLS identity must
// come before the server that is constructed from it, and m_api stays last so that it is destroyed
// before the clock, the server and the counter it works with.
class CloudApiTest : public ::testing::Test {
protected:
    CloudApiTest() : m_server(m_tls) {
        // Both callbacks give fixed values in place of the real machine's, so each run arrives at
        // the same device id, kDeviceId.
        auto identities = std::make_shared<DeviceIdService>(
            m_clock, m_dir.filePath(QStringLiteral("data")),
            [this]() -> QCoro::Task<std::optional<QString>> {
                // Counted so that a test can tell one shared load from one load per caller.
                ++m_identityLoads;
                co_return QStringLiteral("foobar");
            },
            [] { return QStringLiteral("host-a"); });
        m_api = std::make_unique<CloudApi>(m_clock, m_server.baseUrl(),
                                           std::make_unique<NetworkHttpClient>(m_tls.clientTrust()),
                                           std::move(identities));
    }

    void answer(HttpResponse response) {
        // The handler runs after this function has returned, so it holds its own copy of the
        // response. It gives that same answer to each request until another handler is set.
        m_server.setHandler([response](const HttpRequest&) { return response; });
    }

    // The answer of a call that has to succeed.
    nlohmann::json succeed(const QString& path, CloudCall call = {}) {
        auto task = m_api->request(path, std::move(call));
        EXPECT_TRUE(waitUntilReady(task));
        return resultOf(task);
    }

    // The error of a call that has to fail.
    CloudError fail(const QString& path = QStringLiteral("/v1/x"), CloudCall call = {}) {
        auto task = m_api->request(path, std::move(call));
        EXPECT_TRUE(waitUntilReady(task));
        // resultOf rethrows what the call threw. Only a CloudError is accepted here; another
        // exception type leaves this helper and fails the test.
        try {
            resultOf(task);
        } catch (const CloudError& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not fail with CloudError";
        // Reached only once a failure is recorded; the empty error just gives the caller something
        // to go on with.
        return CloudError(QString());
    }

    // The C locale keeps day and month names English whatever the system language, and the UTC
    // zone makes the literal GMT true. Milliseconds are dropped, so the date can lie up to 999 ms
    // before epochMs.
    QString httpDate(qint64 epochMs) const {
        return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc()),
                                     QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    }

    VirtualClock m_clock;
    QTemporaryDir m_dir;
    TlsIdentity m_tls = TlsIdentity::throwaway();
    LocalHttpServer m_server;
    int m_identityLoads = 0;
    std::unique_ptr<CloudApi> m_api;
};

HttpResponse respond(int status, QByteArray body,
                     QList<QPair<QByteArray, QByteArray>> headers = {}) {
    return HttpResponse{status, std::move(body), std::move(headers)};
}

// A JSON object of exactly size bytes.
QByteArray objectOfSize(qsizetype size) {
    // The frame is 8 bytes and index 6 lies between the last two quotes, so a size of 262,144 puts
    // 262,136 letters into p. A size below 8 would ask for a negative count.
    const QByteArray frame = R"({"p":""})";
    return QByteArray(frame).insert(6, QByteArray(size - frame.size(), 'x'));
}

// The whole list of names is compared, so a wrong order, a duplicate, or an Authorization or
// Content-Type header sent without a token or body fails the case.
TEST_F(CloudApiTest, SendsItsHeadersInOrderWithBodyAndTokenOnlyWhenGiven) {
    struct Case {
        const char* name;
        std::optional<nlohmann::ordered_json> body;
        std::optional<QString> token;
        QList<QByteArray> expected;
    };
    // ordered_json keeps z before a, where plain json would sort the keys. The byte comparison at
    // the end of the loop therefore shows that the body goes out in the caller's order and with
    // its characters unescaped.
    const nlohmann::ordered_json body = {{"z", 1}, {"a", "二"}};
    const QList<QByteArray> base = {"Accept", "X-Varnek-Device", "X-Varnek-Platform",
                                    "X-Varnek-Build"};
    const Case cases[] = {
        {"bare", std::nullopt, std::nullopt, base},
        {"token", std::nullopt, QStringLiteral("tok"), base + QList<QByteArray>{"Authorization"}},
        {"body", body, std::nullopt, base + QList<QByteArray>{"Content-Type"}},
        {"both", body, QStringLiteral("tok"),
         base + QList<QByteArray>{"Authorization", "Content-Type"}},
    };
    answer(respond(200, "{}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloudCall call{.method = c.body ? "POST" : "GET",
                       .body = c.body,
                       .query = {{QStringLiteral("q"), QStringLiteral("a b")}},
                       .token = c.token};
        succeed(QStringLiteral("/v1/accounts/me"), call);
        const HttpRequest& sent = m_server.requests().back();

        // headerLines keeps order and spelling as received, while the headers map is asked by
        // lower-case name. Other headers, such as Host, are left out, because their place is not
        // what this test is about.
        QList<QByteArray> ours;
        for (const auto& [name, value] : sent.headerLines) {
            if (base.contains(name) || name == "Authorization" || name == "Content-Type") {
                ours.append(name);
            }
        }
        EXPECT_EQ(ours, c.expected);
        EXPECT_EQ(sent.headers.at("accept"), "application/json");
        EXPECT_EQ(sent.headers.at("x-varnek-device"), kDeviceId);
        EXPECT_EQ(sent.headers.at("x-varnek-platform"), "windows");
        EXPECT_EQ(sent.headers.at("x-varnek-build"), "86");
        // The space in the query value has to arrive as %20, not as a plus sign.
        EXPECT_EQ(sent.target, "/v1/accounts/me?q=a%20b");
        if (c.token) {
            EXPECT_EQ(sent.headers.at("authorization"), "Bearer tok");
        }
        if (c.body) {
            EXPECT_EQ(sent.method, "POST");
            EXPECT_EQ(sent.headers.at("content-type"), "application/json; charset=utf-8");
            EXPECT_EQ(sent.body, QByteArray(R"({"z":1,"a":"二"})"));
        } else {
            EXPECT_TRUE(sent.body.isEmpty());
        }
    }
}

// The cases fix which rule wins: 429 is rate_limited whatever its body says, the other error
// statuses and redirects give the string under error if there is one, and an answer with neither a
// code nor a usable object becomes network.
TEST_F(CloudApiTest, JudgesAnswersByStatusSizeAndShape) {
    struct Case {
        const char* name;
        HttpResponse response;
        std::optional<QString> code;  // none: the call succeeds
    };
    // The nested body is 5 + 200,000 + 1 = 200,006 bytes, below the 262,144 limit, so its refusal
    // comes from the depth and not from the size.
    const Case cases[] = {
        {"exactly the limit", respond(200, objectOfSize(262'144)), std::nullopt},
        {"one byte over", respond(200, objectOfSize(262'145)), QStringLiteral("network")},
        {"array", respond(200, "[1,2]"), QStringLiteral("network")},
        {"invalid UTF-8", respond(200, "{\"a\":\"\xff\xfe\"}"), QStringLiteral("network")},
        {"nested 100,000 deep",
         respond(200, "{\"a\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}"),
         QStringLiteral("network")},
        {"429 with a code", respond(429, R"({"error":"account_disabled"})"),
         QStringLiteral("rate_limited")},
        {"500 with a code", respond(500, R"({"error":"account_disabled"})"),
         QStringLiteral("account_disabled")},
        {"500 with a number", respond(500, R"({"error":5})"), QStringLiteral("network")},
        {"500 with HTML", respond(500, "<html><body>oops</body></html>"),
         QStringLiteral("network")},
        {"302 with a code", respond(302, R"({"error":"moved"})", {{"Location", "/v1/elsewhere"}}),
         QStringLiteral("moved")},
        {"302 without", respond(302, "", {{"Location", "/v1/elsewhere"}}),
         QStringLiteral("network")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.response);
        const std::size_t before = m_server.requests().size();
        if (c.code) {
            const CloudError error = fail();
            EXPECT_EQ(error.error, *c.code);
            EXPECT_EQ(error.retryAfter, std::nullopt);
        } else {
            // The 8 bytes taken off are the frame of objectOfSize; the remaining 262,136 letters
            // show that nothing was cut at the limit.
            EXPECT_EQ(succeed(QStringLiteral("/v1/x"))["p"].get<std::string>().size(),
                      262'144u - 8u);
        }
        // Redirects are never followed.
        EXPECT_EQ(m_server.requests().size(), before + 1);
    }
}

TEST_F(CloudApiTest, RetryAfterIsClampedSecondsOrTheTimeUntilADate) {
    struct Case {
        QString value;
        std::optional<milliseconds> expected;
    };
    // The clock stands still during this test, so the dates keep their distance from it: now +
    // 60,000 ms reads as 60 s, and two days ahead is cut to 86,400 s just like the plain 90000.
    const qint64 now = m_clock.nowMs();
    const Case cases[] = {
        {QStringLiteral("-5"), milliseconds(0)},
        {QStringLiteral("90000"), seconds(86'400)},
        {QStringLiteral("120"), seconds(120)},
        {httpDate(now + 60'000), seconds(60)},
        {httpDate(now - 60'000), milliseconds(0)},
        {httpDate(now + 2 * 86'400'000), seconds(86'400)},
        {QStringLiteral("soon"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        answer(respond(429, "{}", {{"Retry-After", c.value.toLatin1()}}));
        const CloudError limited = fail();
        EXPECT_EQ(limited.error, QStringLiteral("rate_limited"));
        // The date form is only as exact as its whole seconds.
        if (c.expected && limited.retryAfter) {
            EXPECT_NEAR(limited.retryAfter->count(), c.expected->count(), 1'000);
        } else {
            // Reached when at least one side is empty. Both empty passes, as for "soon"; a delay
            // that is missing or not expected fails.
            EXPECT_EQ(limited.retryAfter, c.expected);
        }
    }
    // A delay is kept for a status other than 429 too, next to the code from the body.
    answer(respond(503, R"({"error":"account_maintenance"})", {{"Retry-After", "30"}}));
    const CloudError refused = fail();
    EXPECT_EQ(refused.error, QStringLiteral("account_maintenance"));
    EXPECT_EQ(refused.retryAfter, seconds(30));
}

TEST_F(CloudApiTest, LoadsTheIdentityOnceForCallersThatStartTogether) {
    answer(respond(200, "{}"));
    // None of the three is awaited before the next one starts, so they can share a load that is
    // still running; one load per caller would count 3.
    auto first = m_api->request(QStringLiteral("/v1/a"));
    auto second = m_api->request(QStringLiteral("/v1/b"));
    auto identity = m_api->identity();
    ASSERT_TRUE(waitUntilReady(first));
    ASSERT_TRUE(waitUntilReady(second));
    ASSERT_TRUE(waitUntilReady(identity));
    EXPECT_EQ(resultOf(identity).deviceId, QString::fromLatin1(kDeviceId));
    EXPECT_EQ(m_identityLoads, 1);
}

TEST_F(CloudApiTest, AServerThatNeverAnswersFailsWithNetworkAfterSevenSeconds) {
    // Giving no response leaves the request open, so only the client's own time limit can end the
    // call.
    m_server.setHandler([](const HttpRequest&) { return std::nullopt; });
    auto task = m_api->request(QStringLiteral("/v1/client-config"));
    // The clock may move only once the request is with the server, so that the whole advance falls
    // on a call in flight.
    ASSERT_TRUE(m_server.waitForRequests(1));
    m_clock.advance(6'999);
    EXPECT_FALSE(task.isReady());
    m_clock.advance(1);
    ASSERT_TRUE(waitUntilReady(task));
    try {
        resultOf(task);
        ADD_FAILURE() << "the call did not fail";
    } catch (const CloudError& error) {
        EXPECT_EQ(error.error, QStringLiteral("network"));
        EXPECT_EQ(error.retryAfter, std::nullopt);
    }
}

}  // namespace
}  // namespace varnek::testing
