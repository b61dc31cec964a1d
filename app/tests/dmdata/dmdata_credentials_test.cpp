/*
 * Checks the DMDATA credentials record and the exception built from HTTP error answers, with no
 * network, store or running clock. The record tests fill a record by hand or through the OAuth
 * helper and compare what its methods return; the current time is an argument, so expiry is tested
 * to the millisecond. The JSON and error tests feed in odd values to fix which are converted,
 * which fall back and which throw. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/dmdata/auth/dmdata_credentials.h"
#include "services/dmdata/dmdata_exception.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

constexpr qint64 kNow = 1'700'000'000'000;

DmdataCredentials oauthRecord(QString access, QString refresh, qint64 expiresAtMs) {
    DmdataCredentials record;
    record.mode = DmdataAuthMode::oauth2;
    record.accessToken = std::move(access);
    record.refreshToken = std::move(refresh);
    record.expiresAtMs = expiresAtMs;
    return record;
}

TEST(DmdataCredentials, MaskedDisplayNeverShowsASecretOrTheClientId) {
    DmdataCredentials key;
    key.mode = DmdataAuthMode::apiKey;
    // Three characters are too few to show a tail, so stars take its place; the eight-character
    // key below shows its last four, 1234.
    key.apiKey = QStringLiteral("abc");
    EXPECT_EQ(key.maskedDisplay(), QStringLiteral("API Key ····****"));
    key.apiKey = QStringLiteral("abcd1234");
    EXPECT_EQ(key.maskedDisplay(), QStringLiteral("API Key ····1234"));

    // Without a client id the text says so and does not fall back on the access token. Once the id
    // is set, its first four characters, CId., are shown.
    DmdataCredentials oauth = oauthRecord(QStringLiteral("secret-access"), {}, 0);
    EXPECT_EQ(oauth.maskedDisplay(), QStringLiteral("OAuth2 · 未设置"));
    oauth.clientId = QStringLiteral("CId.private");
    EXPECT_EQ(oauth.maskedDisplay(), QStringLiteral("OAuth2 · CId.···"));
    EXPECT_EQ(DmdataCredentials{}.maskedDisplay(), QStringLiteral("未绑定"));
}

TEST(DmdataCredentials, BoundOnlyWithSomethingToAuthoriseWith) {
    DmdataCredentials blankKey;
    blankKey.mode = DmdataAuthMode::apiKey;
    // Spaces and tabs alone do not count as a key, so a test for an empty string would not be
    // enough here.
    blankKey.apiKey = QStringLiteral("  \t ");
    EXPECT_FALSE(blankKey.isBound());
    // A refresh token alone is enough, because an access token can be fetched with it.
    EXPECT_TRUE(oauthRecord({}, QStringLiteral("r"), 0).isBound());
    EXPECT_FALSE(oauthRecord({}, {}, 0).isBound());
    // The mode decides first: both tokens are present, yet mode none leaves the record unbound.
    DmdataCredentials none = oauthRecord(QStringLiteral("a"), QStringLiteral("r"), 0);
    none.mode = DmdataAuthMode::none;
    EXPECT_FALSE(none.isBound());
}

TEST(DmdataCredentials, RefreshIsDueFiveMinutesBeforeExpiry) {
    // The limit is inclusive: with 300'000 ms left the refresh is due, with 300'001 ms left it is
    // not yet.
    EXPECT_TRUE(
        oauthRecord(QStringLiteral("a"), QStringLiteral("r"), kNow + 300'000).needsRefresh(kNow));
    EXPECT_FALSE(
        oauthRecord(QStringLiteral("a"), QStringLiteral("r"), kNow + 300'001).needsRefresh(kNow));
    // No access token: due whatever the expiry; no refresh token: never due.
    EXPECT_TRUE(oauthRecord({}, QStringLiteral("r"), kNow + 9'999'999).needsRefresh(kNow));
    // Expiry 0 lies far before kNow, but without a refresh token there is nothing to refresh with.
    EXPECT_FALSE(oauthRecord(QStringLiteral("a"), {}, 0).needsRefresh(kNow));
}

TEST(DmdataCredentials, JsonKeepsItsKeyOrderAndReadsLeniently) {
    DmdataCredentials record = oauthRecord(QStringLiteral("a"), QStringLiteral("r"), 42);
    record.clientId = QStringLiteral("CId.1");
    record.scope = QStringLiteral("contract.list");
    record.boundAtMs = 7;
    // The dumped text is compared, not the parsed object, so a changed key order or a left-out
    // empty field fails the test.
    EXPECT_EQ(
        record.toJson().dump(),
        R"({"mode":"oauth2","apiKey":"","clientId":"CId.1","clientSecret":"","redirectUri":"",)"
        R"("accessToken":"a","refreshToken":"r","expiresAtMs":42,"scope":"contract.list",)"
        R"("boundAtMs":7})");
    EXPECT_EQ(DmdataCredentials::fromJson(nlohmann::json::parse(record.toJson().dump())), record);

    // The mode is matched by exact case, so OAuth2 becomes none; null becomes an empty string, the
    // number 12 its text, and 1.9 is cut to 1. The last value is the largest unsigned 64-bit
    // number, which would become -1 if simply cast to qint64.
    const DmdataCredentials lenient = DmdataCredentials::fromJson(
        {{"mode", "OAuth2"}, {"apiKey", nullptr}, {"clientId", 12}, {"expiresAtMs", 1.9},
         {"boundAtMs", 18'446'744'073'709'551'615ULL}});
    EXPECT_EQ(lenient.mode, DmdataAuthMode::none);
    EXPECT_EQ(lenient.apiKey, QString());
    EXPECT_EQ(lenient.clientId, QStringLiteral("12"));
    EXPECT_EQ(lenient.expiresAtMs, 1);
    EXPECT_EQ(lenient.boundAtMs, 9'200'000'000'000'000'000) << "clamped, not wrapped";
    // Leniency ends at text where a number is expected: it throws and does not turn into 0.
    EXPECT_THROW(DmdataCredentials::fromJson({{"boundAtMs", "yesterday"}}),
                 nlohmann::json::exception);
}

TEST(DmdataCredentials, CopyWithSetsTheClientAndKeepsTheKey) {
    DmdataCredentials record = oauthRecord(QStringLiteral("a"), QStringLiteral("r"), 42);
    record.apiKey = QStringLiteral("kept");
    record.clientSecret = QStringLiteral("old secret");
    // The client secret is replaced even by an empty string, while a token left out of the last
    // argument keeps its old value: only the access token changes, and r stays.
    const DmdataCredentials copy = record.copyWith(QStringLiteral("CId.2"), QString(),
                                                   QStringLiteral("http://127.0.0.1:1/code"),
                                                   {.accessToken = QStringLiteral("b")});
    EXPECT_EQ(copy.clientId, QStringLiteral("CId.2"));
    EXPECT_EQ(copy.clientSecret, QString());
    EXPECT_EQ(copy.accessToken, QStringLiteral("b"));
    EXPECT_EQ(copy.refreshToken, QStringLiteral("r"));
    EXPECT_EQ(copy.apiKey, QStringLiteral("kept"));
}

TEST(DmdataException, TextFormAndHttpErrorAnswers) {
    EXPECT_STREQ(DmdataException(QStringLiteral("坏了"), 7).what(), "DMDATA(7): 坏了");
    EXPECT_STREQ(DmdataException(QStringLiteral("坏了")).what(), "DMDATA: 坏了");

    struct Case {
        const char* body;
        QString message;
    };
    // The message is taken from error.message when that exists, otherwise from the trimmed body,
    // and from the HTTP status when the body is empty. The code stays 503 even where the body
    // carries 401 or 9.
    const Case cases[] = {
        {R"({"status":"error","error":{"message":"Token expired","code":401}})",
         QStringLiteral("Token expired")},
        {R"({"error":{"code":9}})", QStringLiteral(R"({"error":{"code":9}})")},
        {R"({"error":"invalid_grant"})", QStringLiteral(R"({"error":"invalid_grant"})")},
        {"  plain words \n", QStringLiteral("plain words")},
        {"", QStringLiteral("HTTP 503")},
    };
    for (const Case& c : cases) {
        const DmdataException error = dmdataError(503, QByteArray(c.body));
        EXPECT_EQ(error.message(), c.message) << c.body;
        EXPECT_EQ(error.code(), 503);
    }
    // The raw body has 605 bytes: 5 before the run of x, then 600. The invalid first byte decodes
    // to U+FFFD and the text is cut to its first 500 characters.
    const DmdataException bad = dmdataError(400, QByteArray("\xff ok ") + QByteArray(600, 'x'));
    EXPECT_EQ(bad.body()->size(), 500);
    EXPECT_TRUE(bad.body()->startsWith(QChar(0xFFFD)));
}

}  // namespace
}  // namespace varnek
