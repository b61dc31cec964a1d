/*
 * Runs the REST calls against a test server on the loopback address and checks both what goes over
 * the wire and how answers are read. A test binds a credential, sets up the server through its
 * fields, awaits a call and then looks at the recorded requests. Errors are seen in two ways:
 * refusalOf hands back a DmdataException to inspect, while other exception types are rethrown from
 * a finished task. Time limits run on the fixture's virtual clock and are reached by advancing it.
 */
#include "dmdata_fixture.h"

#include <limits>
#include <string>

#include "io/format_error.h"
#include "net/http_errors.h"
#include "services/dmdata/dmdata_rest_answer.h"
#include "support/eventually.h"
#include "support/qt_printers.h"

namespace varnek::testing {
namespace {

using DmdataRestTest = DmdataFixture;

// Enough for a socket start: it yields one classification and the single type VXSE45 in the
// request body.
const DmdataCapabilities kEewOnly{.eew = true};

// Header names are looked up in lower case. A missing header gives an empty value, so a comparison
// fails with a readable difference instead of an exception.
QByteArray authorizationOf(const HttpRequest& request) {
    const auto found = request.headers.find("authorization");
    return found == request.headers.end() ? QByteArray() : found->second;
}

TEST_F(DmdataRestTest, ContractsAreReadInOrderSkippingNonObjects) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    // The string in the middle is dropped without upsetting its neighbours. The last entry lacks
    // planName, which reads as an empty string, and its isValid is the text "true", which does not
    // count as the boolean and reads as false.
    standin.contracts = nlohmann::json::array(
        {{{"classification", "eew.forecast"}, {"planName", "予報"}, {"isValid", true}},
         "not a contract",
         {{"classification", "telegram.earthquake"}, {"isValid", "true"}}});
    const QList<DmdataContract> contracts = await(api.fetchContracts());
    EXPECT_EQ(contracts, (QList<DmdataContract>{
                             {QStringLiteral("eew.forecast"), QStringLiteral("予報"), true},
                             {QStringLiteral("telegram.earthquake"), QString(), false},
                         }));
    // This JSON form leaves the plan name out.
    EXPECT_EQ(contracts.first().toCapabilitiesJson(),
              (nlohmann::json{{"classification", "eew.forecast"}, {"isValid", true}}));
}

TEST_F(DmdataRestTest, SocketStartSendsTheKindsInOrderAndReadsTheTicket) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    const DmdataSocketTicket ticket = await(api.startSocket(kEewOnly));
    EXPECT_EQ(ticket.id, 100);
    EXPECT_TRUE(ticket.url.startsWith(QStringLiteral("wss://127.0.0.1:")));
    const HttpRequest& sent = standin.apiRequests().back();
    EXPECT_EQ(sent.headers.at("content-type"), "application/json");
    // Compared as text, not as parsed JSON, so the order of the keys is pinned too.
    EXPECT_EQ(sent.body, R"({"classifications":["eew.forecast"],"types":["VXSE45"],"test":"no",)"
                         R"("formatMode":"raw","appName":"Varnek"})");

    standin.nextApiAnswer = HttpResponse{200, R"({"status":"ok","websocket":"gone"})", {}};
    // With a string where the websocket object belongs, the ticket reads as id 0 and an empty
    // address; no exception is thrown.
    const DmdataSocketTicket empty = await(api.startSocket(kEewOnly));
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.url, QString());
    EXPECT_EQ(standin.findings, QStringList());
}

TEST(DmdataSocketTicket, AnIdOutsideTheSignedRangeReadsAsNone) {
    // 9223372036854775808 is one past the signed maximum and would wrap to the minimum in a plain
    // cast, so it reads as 0, as does the unsigned maximum. A fraction is cut toward zero: -12.9
    // gives -12.
    const struct {
        const char* id;
        qint64 read;
    } cases[] = {
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
        {"18446744073709551615", 0},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-12.9", -12},
    };
    for (const auto& [id, read] : cases) {
        // The number is pasted into the text so that the parser picks its type: signed, unsigned
        // or floating point.
        const auto answer =
            nlohmann::json::parse(std::string(R"({"websocket":{"id":)") + id + "}}");
        EXPECT_EQ(dmdata_rest::socketTicketFrom(answer).id, read) << id;
    }
}

TEST_F(DmdataRestTest, NothingContractedIsRefusedBeforeAnyRequest) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    const std::optional<DmdataException> refusal = refusalOf(api.startSocket(DmdataCapabilities{}));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(), QStringLiteral("没有可用于订阅的配信区分"));
    // The empty list also shows that binding a key sends no API request of its own.
    EXPECT_TRUE(standin.apiRequests().empty());
}

TEST_F(DmdataRestTest, AnExpiredTokenIsRefreshedAndTheRequestSentOnceMore) {
    bindByOAuth();
    const QString before = auth.credentials().accessToken;
    standin.expireAccessTokens();
    await(api.fetchContracts());
    // The refused request and its repeat; the refresh in between is not counted here.
    ASSERT_EQ(standin.apiRequests().size(), 2U);
    EXPECT_EQ(authorizationOf(standin.apiRequests()[0]), "Bearer " + before.toUtf8());
    EXPECT_EQ(authorizationOf(standin.apiRequests()[1]),
              "Bearer " + auth.credentials().accessToken.toUtf8());
    EXPECT_NE(auth.credentials().accessToken, before);

    // A second 401 is the answer: decoded, not repeated.
    standin.rejectNextApiRequests = 2;
    const std::optional<DmdataException> refusal = refusalOf(api.fetchContracts());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), 401);
    EXPECT_EQ(refusal->message(), QStringLiteral("Unauthorized"));
    // The two rejections cover the first try and the repeat after the refresh, so the total goes
    // from 2 to 4. A further repeat would make it 5.
    EXPECT_EQ(standin.apiRequests().size(), 4U);
}

TEST_F(DmdataRestTest, AnApiKeyRefusedIsNotRepeated) {
    // Binding does not ask the server, so an unknown key comes to light at the first call. A key
    // cannot be refreshed, hence the single request.
    await(auth.bindApiKey(QStringLiteral("unknown-key")));
    EXPECT_EQ(refusalOf(api.fetchContracts())->code(), 401);
    EXPECT_EQ(standin.apiRequests().size(), 1U);
}

TEST_F(DmdataRestTest, ErrorAnswersOfBothShapes) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    struct Case {
        HttpResponse answer;
        QString message;
        std::optional<int> code;
    };
    // An error object gives its own message, and its code 403.7 is cut to 403. A plain string
    // falls back to the general text and leaves the code empty instead of borrowing the HTTP
    // status. In the last case the message still comes from the body although the status is 500.
    const Case cases[] = {
        {{200, R"({"status":"error","error":{"message":"契約がありません","code":403.7}})", {}},
         QStringLiteral("契約がありません"),
         403},
        {{200, R"({"status":"error","error":"no"})", {}},
         QStringLiteral("API 返回 error"),
         std::nullopt},
        {{200, R"([1,2])", {}}, QStringLiteral("响应不是 JSON 对象"), std::nullopt},
        {{500, R"({"status":"error","error":{"message":"down","code":500}})", {}},
         QStringLiteral("down"),
         500},
    };
    for (const Case& c : cases) {
        standin.nextApiAnswer = c.answer;
        const std::optional<DmdataException> refusal = refusalOf(api.fetchContracts());
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->message(), c.message);
        EXPECT_EQ(refusal->code(), c.code);
    }
}

TEST_F(DmdataRestTest, AnAnswerThatIsNoJsonFailsAsAFormatError) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    // The second body is well-formed, but 1e380 exceeds the range of a double, which the parser
    // reports differently from a syntax error. Both have to surface as FormatError.
    for (const char* body : {"not json", R"({"status":"ok","items":[{"isValid":1e380}]})"}) {
        SCOPED_TRACE(body);
        standin.nextApiAnswer = HttpResponse{200, body, {}};
        QCoro::Task<QList<DmdataContract>> contracts = api.fetchContracts();
        ASSERT_TRUE(waitUntilReady(contracts));
        EXPECT_THROW(resultOf(contracts), FormatError);
    }
}

// The bare await calls are checks themselves: an exception out of closeSocket would be rethrown
// there and fail the test.
TEST_F(DmdataRestTest, ClosingNeverFails) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    const DmdataSocketTicket ticket = await(api.startSocket(kEewOnly));
    await(api.closeSocket(ticket.id));
    EXPECT_TRUE(standin.openSockets.empty());
    // Unknown to the server (404), an error answer, a hung host: all quiet.
    await(api.closeSocket(ticket.id));
    standin.nextApiAnswer = HttpResponse{500, "{}", {}};
    await(api.closeSocket(7));
    // Clears the canned answer so that the rejection decides the next one.
    standin.nextApiAnswer.reset();
    standin.rejectNextApiRequests = 1;
    await(api.closeSocket(7));
    EXPECT_EQ(standin.apiRequests().back().method, "DELETE");
    EXPECT_EQ(standin.apiRequests().back().target, "/v2/socket/7");
}

TEST_F(DmdataRestTest, HungRequestsEndOnTheClock) {
    await(auth.bindApiKey(QStringLiteral("key-1")));
    standin.addApiKey(QStringLiteral("key-1"));
    standin.holdApiRequests = true;
    QCoro::Task<QList<DmdataContract>> contracts = api.fetchContracts();
    // The request has to arrive before the clock moves; its time limit is then the next timer due.
    ASSERT_TRUE(testing::eventually([&] { return !standin.apiRequests().empty(); }));
    EXPECT_EQ(clock.msToNextTimer(), DmdataRestClient::kRequestLimitMs);
    clock.advance(DmdataRestClient::kRequestLimitMs);
    ASSERT_TRUE(waitUntilReady(contracts));
    EXPECT_THROW(resultOf(contracts), HttpTimeoutError);

    QCoro::Task<void> closing = api.closeSocket(3);
    ASSERT_TRUE(testing::eventually([&] { return standin.apiRequests().size() == 2; }));
    EXPECT_EQ(clock.msToNextTimer(), DmdataRestClient::kCloseLimitMs);
    clock.advance(DmdataRestClient::kCloseLimitMs);
    // Closing has its own limit, and running into it ends the task normally. Otherwise await would
    // rethrow the timeout here.
    await(std::move(closing));
}

}  // namespace
}  // namespace varnek::testing
