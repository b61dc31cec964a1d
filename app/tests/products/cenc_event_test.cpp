/*
 * Checks how one earthquake object of the feed becomes a CencEvent, which texts the event shows
 * and which objects are refused. Most tests copy the valid kWenchuan document, change a field or
 * two and read the result through fromFeed. The time is moved to Beijing time while reading, so
 * the time texts only print what is stored.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "feed_cases.h"
#include "products/cenc_event.h"

namespace varnek {
namespace {

using nlohmann::json;

// originAt is in milliseconds since 1970 in UTC. The object must stay valid, because the refusal
// cases each change one field of it and expect that field to be named.
const json kWenchuan = json::parse(R"({
    "id": 20080512, "originAt": 1210573708000, "location": "四川汶川县",
    "latitude": 31.01, "longitude": 103.42, "depthKm": 14, "magnitude": 8.0, "magType": "Ms"
})");

TEST(CencEvent, ReadsTheFeedObjectAndShiftsToBeijingTime) {
    const CencEvent event = CencEvent::fromFeed(kWenchuan);
    EXPECT_EQ(event.id, 20080512);
    EXPECT_EQ(event.location, u"四川汶川县");
    EXPECT_DOUBLE_EQ(event.latitude, 31.01);
    EXPECT_DOUBLE_EQ(event.longitude, 103.42);
    EXPECT_EQ(event.depthKm, 14.0);
    EXPECT_EQ(event.magnitude, 8.0);
    // 06:28:28 UTC is 14:28:28 in Beijing; the shifted time stays marked as UTC.
    EXPECT_EQ(event.originAt.timeZone(), QTimeZone::utc());
    // The stored value is eight hours, or 28800000 ms, ahead of the real instant. Code that
    // compares it with a real clock has to take those hours off first.
    EXPECT_EQ(event.originAt.toMSecsSinceEpoch(), 1210573708000 + 8 * 3600 * 1000);
    EXPECT_EQ(event.timeText(), u"05/12 14:28");
    EXPECT_EQ(event.fullTimeText(), u"2008/05/12 14:28:28");
    // A whole magnitude is shown without a fraction, so 8.0 becomes M8.
    EXPECT_EQ(event.toString(), u"CencEvent(20080512, 四川汶川县, M8)");
}

TEST(CencEvent, TimeTextsOfTheEpochAndAnUnpaddedYear) {
    json document = kWenchuan;
    document["originAt"] = 0;
    EXPECT_EQ(CencEvent::fromFeed(document).fullTimeText(), u"1970/01/01 08:00:00");
    EXPECT_EQ(CencEvent::fromFeed(document).timeText(), u"01/01 08:00");
    // Eight hours later it is midnight on 1 March. The year is printed without a leading zero,
    // while month and day keep theirs.
    document["originAt"] = -36916502400000;  // 0800-02-29T16:00:00Z
    EXPECT_EQ(CencEvent::fromFeed(document).fullTimeText(), u"800/03/01 00:00:00");
}

TEST(CencEvent, DepthAndMagnitudeMayBeNullOrMissing) {
    json document = kWenchuan;
    // A null and an absent key must have the same effect: no value, and the text for unknown. In
    // toString that text also replaces the M.
    document["depthKm"] = nullptr;
    document.erase("magnitude");
    const CencEvent event = CencEvent::fromFeed(document);
    EXPECT_FALSE(event.depthKm.has_value());
    EXPECT_FALSE(event.magnitude.has_value());
    EXPECT_EQ(event.depthText(), u"不明");
    EXPECT_EQ(event.magnitudeText(), u"不明");
    EXPECT_EQ(event.toString(), u"CencEvent(20080512, 四川汶川县, 不明)");
}

TEST(CencEvent, DepthAndMagnitudeTexts) {
    struct Case {
        double value;
        const char* depth;
        const char* magnitude;
    };
    // One decimal at most, and none when it would be zero: 12.34 gives 12.3 and 10.0 gives 10.
    const Case cases[] = {
        {10.0, "10 km", "M10"},
        {12.34, "12.3 km", "M12.3"},
        {6.4, "6.4 km", "M6.4"},
        {0.0, "0 km", "M0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Built directly, without fromFeed, as only these two fields affect the texts.
        const CencEvent event{.depthKm = c.value, .magnitude = c.value};
        EXPECT_EQ(event.depthText(), QString::fromUtf8(c.depth));
        EXPECT_EQ(event.magnitudeText(), QString::fromUtf8(c.magnitude));
    }
}

TEST(CencEvent, RefusesWrongTypesMissingKeysAndTimesOutOfRange) {
    // Each row names a field by JSON pointer, the value put there and the expected message;
    // nullopt stands for a removed key. A null originAt also counts as missing. The unsigned id
    // exceeds the signed 64-bit range. Adding eight hours to the largest 64-bit time would
    // overflow, so the range has to be checked before the shift as well as after it.
    testing::expectRefused(
        kWenchuan,
        {
            {"/id", "20080512", "id is not an integer"},
            {"/id", 1.5, "id is not an integer"},
            {"/id", 18446744073709551615U, "id is not an integer"},
            {"/id", std::nullopt, "id is missing"},
            {"/originAt", "2008-05-12", "originAt is not an integer"},
            {"/originAt", nullptr, "originAt is missing"},
            {"/originAt", 9223372036854775807, "originAt is out of range"},
            {"/originAt", 8640000000000000, "originAt is out of range"},  // beyond after +8 h
            {"/originAt", -8640000000000001, "originAt is out of range"},
            {"/location", 5, "location is not a text"},
            {"/latitude", "31.01", "latitude is not a number"},
            {"/longitude", std::nullopt, "longitude is missing"},
            {"/depthKm", "14", "depthKm is not a number"},
            {"/magnitude", true, "magnitude is not a number"},
            {"/magType", 1, "magType is not a text"},
            {"/magType", std::nullopt, "magType is missing"},
        },
        [](const json& document) { CencEvent::fromFeed(document); });
    // A document that is no object at all is refused with FormatError too.
    EXPECT_THROW(CencEvent::fromFeed(json::array()), FormatError);
}

}  // namespace
}  // namespace varnek
