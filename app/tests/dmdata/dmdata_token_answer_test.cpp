/*
 * Checks how a token answer is decoded, from HTTP status and body to a JSON object or an
 * exception. One loop runs the cases, and the refusal text of a case decides whether decode must
 * return or throw.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "io/json/json_depth.h"
#include "services/dmdata/auth/dmdata_token_answer.h"
#include "services/dmdata/dmdata_exception.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// An object whose access token is an array: depth levels in all.
QByteArray nestedToken(int depth) {
    // The object is one level and the arrays are the rest, so depth 3 gives {"access_token":[[]]}.
    // Depth must be at least 2, since 1 would leave the key without a value.
    return "{\"access_token\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

TEST(DmdataTokenAnswer, OnlyAGrantedObjectWithinTheNestingLimitIsRead) {
    const struct {
        const char* what;
        DmdataAnswer answer;
        QString refusal;  // empty: read
    } cases[] = {
        {"granted", {200, R"({"access_token":"ATn.a","expires_in":60})"}, {}},
        {"nested to the limit", {200, nestedToken(json_depth::kMaxDepth)}, {}},
        {"nested one level more",
         {200, nestedToken(json_depth::kMaxDepth + 1)},
         QStringLiteral("token 响应格式异常")},
        {"an array", {200, "[{}]"}, QStringLiteral("token 响应格式异常")},
        {"no JSON", {200, "<html>"}, QStringLiteral("token 响应格式异常")},
        {"refused",
         {400, R"({"error":"invalid_grant"})"},
         QStringLiteral(R"({"error":"invalid_grant"})")},
    };
    for (const auto& [what, answer, refusal] : cases) {
        try {
            const nlohmann::json object = dmdata_token::decode(answer);
            EXPECT_TRUE(refusal.isEmpty()) << what;
            // dump() writes no spaces and sorts the keys, so the accepted bodies above must be
            // written that way too.
            EXPECT_EQ(QByteArray::fromStdString(object.dump()), answer.body) << what;
        } catch (const DmdataException& error) {
            EXPECT_EQ(error.message(), refusal) << what;
            // A body refused under status 200 carries no code; the 400 case carries 400.
            EXPECT_EQ(error.code(),
                      answer.status == 200 ? std::nullopt : std::optional(answer.status))
                << what;
        }
    }
}

}  // namespace
}  // namespace varnek
