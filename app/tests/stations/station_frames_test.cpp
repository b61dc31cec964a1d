/*
 * Checks the two steps that turn live station data into stations, calling each directly with
 * hand-made JSON and no feed, clock or network. Unpacking takes a declared size and base64 gzip
 * text and gives a JSON object; fromFeed takes one network's frame and gives its counts and
 * stations. Bad input must end in a FormatError in both steps, and its text is compared exactly,
 * so rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "services/stations/station_feed.h"
#include "services/stations/station_frames.h"
#include "support/feed/gzip_bytes.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// {"size", "gzip"} of content, with the declared size moved by sizeDelta.
Json wrapped(const QByteArray& content, qint64 sizeDelta = 0) {
    // The size counts the bytes before compression. For the 14-byte sample below, a sizeDelta of
    // -1 declares 13 and 1 declares 15, while the gzip data stays intact.
    return {{"size", content.size() + sizeDelta},
            {"gzip", testing::gzipBytes(content).toBase64().toStdString()}};
}

// One bad input and the exact FormatError text it must cause. Both table tests use it: data is a
// packed resource in the first and a bare frame in the last.
struct UnpackCase {
    const char* name;
    Json data;
    const char* error;
};

TEST(StationFrames, UnpackChecksBoundsBeforeDecodingAndTheSizeWhileInflating) {
    const QByteArray content = R"({"snet":false})";
    const std::string base64 = testing::gzipBytes(content).toBase64().toStdString();
    // The same text with its first "+" or "/" in the URL alphabet.
    std::string urlText = base64;
    const std::size_t special = urlText.find_first_of("+/");
    // Without one of these characters both alphabets give the same text, and the case would test
    // nothing. Keep this in mind when changing the sample.
    ASSERT_NE(special, std::string::npos) << "the sample must use the two alphabets' difference";
    urlText[special] = urlText[special] == '+' ? '-' : '_';
    const Json urlAlphabet = {{"size", content.size()}, {"gzip", urlText}};
    // If there is no padding, find gives npos and substr returns the whole text, which the next
    // assertion catches.
    const std::string unpadded = base64.substr(0, base64.find('='));
    ASSERT_NE(unpadded, base64) << "the sample must need padding";
    // A stream of many 64 KiB blocks that claims to be small: stopped at its first block.
    const QByteArray bomb(16 << 20, ' ');
    // Sizes are refused at 0 and at one past 2 MiB (2'097'152). The overlong text declares a valid
    // size, so only its own length, one past 3 MiB, can cause the size error. The last two cases
    // declare their true sizes, so they get through inflating and fail on the content.
    const UnpackCase cases[] = {
        {"size 0", {{"size", 0}, {"gzip", base64}}, "Invalid station frame size"},
        {"size 2097153", {{"size", 2'097'153}, {"gzip", base64}}, "Invalid station frame size"},
        {"text too long",
         {{"size", content.size()}, {"gzip", std::string(3'145'729, 'A')}},
         "Invalid station frame size"},
        {"one byte past", wrapped(content, -1), "Station frame exceeds declared size"},
        {"one byte short", wrapped(content, 1), "Station frame size mismatch"},
        {"bomb",
         {{"size", 1000}, {"gzip", testing::gzipBytes(bomb).toBase64().toStdString()}},
         "Station frame exceeds declared size"},
        {"url alphabet", urlAlphabet, "Base64 encoding"},
        {"no padding", {{"size", content.size()}, {"gzip", unpadded}}, "Base64 encoding"},
        {"size as text", {{"size", "14"}, {"gzip", base64}}, "size is not an integer"},
        {"no gzip", {{"size", content.size()}}, "gzip is not a text"},
        {"not an object", wrapped("[1]"), "Station frame is not an object"},
        {"not UTF-8", wrapped("{\"a\":\"\xff\"}"), "Station frame is not UTF-8"},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            station_frames::unpack(c.data);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << "unpacked";
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // The untouched sample must unpack, which shows that the cases above fail for their one change
    // and not for the sample itself.
    EXPECT_EQ(station_frames::unpack(wrapped(content)), Json::parse(content.toStdString()));
}

TEST(StationFrames, RowsTakeTheFrameTimeOnlyWhenTheyHaveNoneOfTheirOwn) {
    const qint64 at = 1'700'000'000'000;
    // The rows cover three forms of the seventh element, the reading time: absent, null, and two
    // seconds before the frame's time.
    const Json frame = {
        {"at", at},
        {"stationCount", 3},
        {"onlineCount", 2},
        {"lagSeconds", nullptr},
        {"rows",
         {{"KNG001", "Sagamihara", 35.5, 139.3, 1.2, 3.5},
          {"KNG002", "Atsugi", 35.4, 139.4, nullptr, nullptr, nullptr},
          {"KNG003", "Ebina", 35.45, 139.39, -0.5, 0.8, at - 2000}}},
    };
    const StationSourceFrame read = StationSourceFrame::fromFeed(QStringLiteral("knet"), frame);
    EXPECT_EQ(read.at, at);
    EXPECT_EQ(read.stationCount, 3);
    EXPECT_EQ(read.onlineCount, 2);
    EXPECT_FALSE(read.lagSeconds.has_value());
    ASSERT_EQ(read.stations.size(), 3);
    const Station& six = read.stations[0];
    EXPECT_EQ(six.id, QStringLiteral("KNG001"));
    EXPECT_EQ(six.name, QStringLiteral("Sagamihara"));
    EXPECT_EQ(six.kind, QStringLiteral("knet"));
    EXPECT_DOUBLE_EQ(six.lat, 35.5);
    EXPECT_DOUBLE_EQ(six.lon, 139.3);
    EXPECT_EQ(six.shindo, 1.2);
    EXPECT_EQ(six.pga, 3.5);
    EXPECT_EQ(six.time, QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc()));
    // A null time counts as the row's own answer: it stays empty and does not fall back to the
    // frame's time.
    EXPECT_EQ(read.stations[1].time, std::nullopt);
    EXPECT_EQ(read.stations[1].shindo, std::nullopt);
    EXPECT_EQ(read.stations[1].pga, std::nullopt);
    EXPECT_EQ(read.stations[2].time, QDateTime::fromMSecsSinceEpoch(at - 2000, QTimeZone::utc()));

    Json lagging = frame;
    lagging["lagSeconds"] = 4;
    EXPECT_EQ(StationSourceFrame::fromFeed(QStringLiteral("snet"), lagging).lagSeconds, 4.0);
}

TEST(StationFrames, ABrokenRowOrMemberFailsTheFrame) {
    const Json good = {{"at", 1000},
                       {"stationCount", 1},
                       {"onlineCount", 1},
                       {"rows", {{"A", "a", 1.0, 2.0, 0.1, 0.2}}}};
    // Works on a copy, so each case differs from the good frame in one member only.
    const auto with = [&good](const char* key, Json value) {
        Json changed = good;
        changed[key] = std::move(value);
        return changed;
    };
    // The count of 2^40 is a valid 64-bit integer, so it has to fail on range and not on type.
    const UnpackCase cases[] = {
        {"five elements", with("rows", {{"A", "a", 1.0, 2.0, 0.1}}),
         "station row has fewer than six elements"},
        {"row not a list", with("rows", {"A"}), "station row is not a list"},
        {"latitude as text", with("rows", {{"A", "a", "1", 2.0, 0.1, 0.2}}),
         "station latitude is not a number"},
        {"time as number", with("rows", {{"A", "a", 1.0, 2.0, 0.1, 0.2, 1.5}}),
         "station reading time is not an integer"},
        {"at missing", with("at", nullptr), "at is missing"},
        {"count too large", with("stationCount", 1LL << 40), "stationCount is out of range"},
        {"rows not a list", with("rows", 3), "rows is not a list"},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            StationSourceFrame::fromFeed(QStringLiteral("knet"), c.data);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace varnek
