/*
 * Holds every reader listed here to one nesting limit, json_depth::kMaxDepth. The first test
 * checks the scan json_depth::within on bare text, and the second sends nested objects through
 * each reader's own entry point. Both build their input with nested, exactly at the limit and one
 * level past it, so they follow the constant if it changes.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <string>

#include "config/settings_json.h"
#include "io/format_error.h"
#include "io/json/balanced_json.h"
#include "io/json/json_depth.h"
#include "io/json/ordered_json_reader.h"
#include "io/json/utf8_json.h"
#include "services/feed/feed_json.h"
#include "support/feed/gzip_bytes.h"

namespace varnek {
namespace {

// For example, nested(2) is [[1]].
std::string nested(int depth, const std::string& inside = "1") {
    return std::string(std::size_t(depth), '[') + inside + std::string(std::size_t(depth), ']');
}

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    // The scan judges depth only, so some texts are not valid JSON. In the mixed case the object
    // between the two halves is the level that goes over. After the escaped backslash the string
    // is closed, so the opening bracket plus kMaxDepth more is one too many.
    const struct {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        {"a scalar", "5", true},
        {"arrays to the limit", nested(json_depth::kMaxDepth), true},
        {"one array more", nested(json_depth::kMaxDepth + 1), false},
        {"objects and arrays mixed",
         nested(json_depth::kMaxDepth / 2, "{\"a\":" + nested(json_depth::kMaxDepth / 2) + "}"),
         false},
        {"closed levels free their depth",
         nested(json_depth::kMaxDepth) + "," + nested(json_depth::kMaxDepth), true},
        {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]",
         true},
        {"an escaped backslash closes it", "[\"\\\\\"" + nested(json_depth::kMaxDepth), false},
        {"stray closing brackets", std::string(1000, ']') + nested(json_depth::kMaxDepth), true},
    };
    for (const auto& [what, text, within] : cases) {
        EXPECT_EQ(json_depth::within(text), within) << what;
    }
}

// Readers that copy or walk what they read stop at the same depth as the scan.
TEST(JsonDepth, ReadersOfOutsideJsonRefuseDeeperNesting) {
    const struct {
        const char* reader;
        std::function<void(const QByteArray&)> read;
    } readers[] = {
        {"utf8_json", [](const QByteArray& text) { utf8_json::decodeObject(text, "Record"); }},
        {"balanced json",
         [](const QByteArray& text) { BalancedJson::decodeText(QString::fromUtf8(text)); }},
        {"settings", [](const QByteArray& text) { settings_json::parse(text); }},
        {"ordered json",
         [](const QByteArray& text) { ordered_json_reader::decode(text.toStdString()); }},
        {"feed resource",
         [](const QByteArray& text) {
             // This reader takes its text gzipped and in unpadded base64url, along with the size
             // of the plain text.
             const QByteArray data = testing::gzipBytes(text).toBase64(
                 QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
             feed_json::decodeFeedJson(data.toStdString(), text.size());
         }},
    };
    // The object itself is one level.
    const auto object = [](int depth) {
        return QByteArray::fromStdString("{\"a\":" + nested(depth - 1) + "}");
    };
    // The accepted text has the same shape as the refused one, so depth is the only difference
    // that can cause the throw.
    for (const auto& [reader, read] : readers) {
        EXPECT_NO_THROW(read(object(json_depth::kMaxDepth))) << reader;
        EXPECT_THROW(read(object(json_depth::kMaxDepth + 1)), FormatError) << reader;
    }
}

}  // namespace
}  // namespace varnek
