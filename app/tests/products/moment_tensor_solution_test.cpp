/*
 * Checks how one catalogue entry in JSON becomes a MomentTensorSolution, and how the beachball and
 * its axes are derived from it. Reading is lenient about absence and strict about type: a missing
 * or null key leaves the default, while a value of the wrong type is refused with a message naming
 * the key. The tests share one complete sample and change copies of it.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "feed_cases.h"
#include "products/moment_tensor_solution.h"

namespace varnek {
namespace {

using nlohmann::json;

// A full sample entry that the tests copy and alter. Times are milliseconds since 1970 in UTC, and
// whole numbers such as the depths also have to be accepted for fields that hold a double.
const json kSolution = json::parse(R"({
    "mtId": 9001, "eventId": 77, "eventUnid": "us7000abcd", "eventTime": 1299822384000,
    "centroidTime": 1299825416000, "region": "NEAR EAST COAST OF HONSHU", "mtRegion": "Japan",
    "catalog": "GCMT", "preferred": true, "eventLatitude": 38.32, "eventLongitude": 142.37,
    "eventDepth": 29, "eventMagnitude": 9.1, "eventMagnitudeType": "Mw",
    "mtLatitude": 37.52, "mtLongitude": 143.05, "mtDepth": 20, "mw": 9.1, "m0": 5.31,
    "m0Exponent": 29, "axisExponent": 29, "tensorExponent": 29,
    "strike1": 203, "dip1": 10, "rake1": 88, "strike2": 25, "dip2": 80, "rake2": 90,
    "mrr": 1.73, "mtt": -0.281, "mpp": -1.45, "mrt": 2.12, "mrp": 4.55, "mtp": -0.657,
    "percentDc": 98, "percentClvd": 2, "percentIso": 0,
    "pAzimuth": 295, "pPlunge": 35, "tAzimuth": 115, "tPlunge": 55, "nAzimuth": 205,
    "nPlunge": 0, "tValue": 5.35, "pValue": -5.26, "nValue": -0.09, "fullCount": 3
})");

TEST(MomentTensorSolution, ReadsEveryKey) {
    const MomentTensorSolution s = MomentTensorSolution::fromFeed(kSolution);
    EXPECT_EQ(s.mtId, 9001);
    EXPECT_EQ(s.eventUnid, u"us7000abcd");
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(s.eventTime.has_value());
    // 1299822384000 ms is 1299801600 s, midnight UTC on 11 March 2011, plus 20784 s, which is 5 h
    // 46 min 24 s.
    EXPECT_EQ(*s.eventTime, QDateTime(QDate(2011, 3, 11), QTime(5, 46, 24), QTimeZone::utc()));
    EXPECT_EQ(s.centroidTime->toMSecsSinceEpoch(), 1299825416000);
    EXPECT_EQ(s.region, u"NEAR EAST COAST OF HONSHU");
    EXPECT_EQ(s.mtRegion, u"Japan");
    EXPECT_EQ(s.catalog, u"GCMT");
    EXPECT_TRUE(s.preferred);
    // Exact comparison works for the doubles here, since the JSON text and the C++ literal are the
    // same decimal and round to the same value.
    EXPECT_EQ(s.eventLatitude, 38.32);
    EXPECT_EQ(s.eventLongitude, 142.37);
    EXPECT_EQ(s.eventDepth, 29.0);
    EXPECT_EQ(s.eventMagnitude, 9.1);
    EXPECT_EQ(s.eventMagnitudeType, u"Mw");
    EXPECT_EQ(s.mtLatitude, 37.52);
    EXPECT_EQ(s.mtLongitude, 143.05);
    EXPECT_EQ(s.mtDepth, 20.0);
    EXPECT_EQ(s.mw, 9.1);
    EXPECT_EQ(s.m0, 5.31);
    EXPECT_EQ(s.m0Exponent, 29);
    EXPECT_EQ(s.axisExponent, 29);
    EXPECT_EQ(s.strike1, 203.0);
    EXPECT_EQ(s.dip1, 10.0);
    EXPECT_EQ(s.rake1, 88.0);
    EXPECT_EQ(s.strike2, 25.0);
    EXPECT_EQ(s.dip2, 80.0);
    EXPECT_EQ(s.rake2, 90.0);
    EXPECT_EQ(s.mrr, 1.73);
    EXPECT_EQ(s.mtt, -0.281);
    EXPECT_EQ(s.mpp, -1.45);
    EXPECT_EQ(s.mrt, 2.12);
    EXPECT_EQ(s.mrp, 4.55);
    EXPECT_EQ(s.mtp, -0.657);
    EXPECT_EQ(s.percentDc, 98.0);
    EXPECT_EQ(s.percentClvd, 2.0);
    EXPECT_EQ(s.percentIso, 0.0);
    EXPECT_EQ(s.pAzimuth, 295.0);
    EXPECT_EQ(s.pPlunge, 35.0);
    EXPECT_EQ(s.tAzimuth, 115.0);
    EXPECT_EQ(s.tPlunge, 55.0);
    EXPECT_EQ(s.nAzimuth, 205.0);
    EXPECT_EQ(s.nPlunge, 0.0);
    EXPECT_EQ(s.tValue, 5.35);
    EXPECT_EQ(s.pValue, -5.26);
    EXPECT_EQ(s.nValue, -0.09);
    EXPECT_EQ(s.fullCount, 3);
}

TEST(MomentTensorSolution, EveryKeyMayBeMissingOrNull) {
    const MomentTensorSolution empty = MomentTensorSolution::fromFeed(json::object());
    EXPECT_EQ(empty, MomentTensorSolution{});
    EXPECT_EQ(empty.mtId, 0);
    EXPECT_FALSE(empty.preferred);

    json nulls = json::object();
    // Taking the keys from the sample makes the null check follow it: a key added there is covered
    // here without further work.
    for (const auto& [key, value] : kSolution.items()) {
        nulls[key] = nullptr;
    }
    EXPECT_EQ(MomentTensorSolution::fromFeed(nulls), MomentTensorSolution{});
}

TEST(MomentTensorSolution, PreferredOnlyForJsonTrue) {
    // The flag is an exception to the strict types: a text or a number in its place counts as
    // false and is not refused.
    for (const json& value : {json("true"), json(1), json(false), json(nullptr)}) {
        SCOPED_TRACE(value.dump());
        json document = kSolution;
        document["preferred"] = value;
        EXPECT_FALSE(MomentTensorSolution::fromFeed(document).preferred);
    }
}

TEST(MomentTensorSolution, RefusesWrongTypes) {
    testing::expectRefused(
        kSolution,
        {
            {"/mtId", "9001", "mtId is not an integer"},
            {"/eventId", 77.5, "eventId is not an integer"},
            {"/tensorExponent", "29", "tensorExponent is not an integer"},
            {"/eventUnid", 12, "eventUnid is not a text"},
            {"/eventTime", "2011-03-11T05:46:24Z", "eventTime is not an integer"},
            {"/centroidTime", 9223372036854775807, "centroidTime is out of range"},
            {"/catalog", json::array(), "catalog is not a text"},
            {"/eventLatitude", "38.3", "eventLatitude is not a number"},
            {"/m0Exponent", 29.0, "m0Exponent is not an integer"},
            {"/fullCount", true, "fullCount is not an integer"},
            {"/mtp", "0", "mtp is not a number"},
            {"/nValue", json::object(), "nValue is not a number"},
        },
        [](const json& document) { MomentTensorSolution::fromFeed(document); });
    // The entry as a whole must be an object; a bare text raises the same kind of error.
    EXPECT_THROW(MomentTensorSolution::fromFeed(json("GCMT")), FormatError);
}

TEST(MomentTensorSolution, BallFromTensorElseFromTheFirstCompletePlane) {
    const MomentTensorSolution full = MomentTensorSolution::fromFeed(kSolution);
    EXPECT_EQ(
        full.beachballTensor(),
        BeachballTensor::fromCmt(
            {.mrr = 1.73, .mtt = -0.281, .mpp = -1.45, .mrt = 2.12, .mrp = 4.55, .mtp = -0.657}));

    MomentTensorSolution planes = full;
    // One absent component out of six is enough to give up the tensor, and the first nodal plane,
    // 203/10/88, takes over.
    planes.mrp.reset();
    EXPECT_EQ(planes.beachballTensor(), BeachballTensor::fromNodalPlane({203, 10, 88}));

    // The changes add up. With the tensor already incomplete, losing dip1 rules out the first
    // plane too and leaves the second, 25/80/90.
    planes.dip1.reset();
    EXPECT_EQ(planes.beachballTensor(), BeachballTensor::fromNodalPlane({25, 80, 90}));

    // Now neither the tensor nor a plane is complete, so there is no ball, and no plane is pieced
    // together from the remaining angles.
    planes.rake2.reset();
    EXPECT_EQ(planes.beachballTensor(), std::nullopt);
}

TEST(MomentTensorSolution, AxesNeedAzimuthAndPlunge) {
    MomentTensorSolution solution = MomentTensorSolution::fromFeed(kSolution);
    EXPECT_EQ(solution.beachballTAxis(), BeachballTensor::axisToPlane(115, 55));
    EXPECT_EQ(solution.beachballPAxis(), BeachballTensor::axisToPlane(295, 35));
    // One axis loses its plunge and the other its azimuth, so each half is shown to be required.
    solution.tPlunge.reset();
    solution.pAzimuth.reset();
    EXPECT_EQ(solution.beachballTAxis(), std::nullopt);
    EXPECT_EQ(solution.beachballPAxis(), std::nullopt);
    // The azimuth is given back so that the negative plunge is the only reason left for having no
    // axis.
    solution.pAzimuth = 10;
    solution.pPlunge = -30;  // points upwards
    EXPECT_EQ(solution.beachballPAxis(), std::nullopt);
}

}  // namespace
}  // namespace varnek
