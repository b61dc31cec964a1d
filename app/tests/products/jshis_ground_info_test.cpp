/*
 * Checks the ground record and the static helpers of its service: reading and writing JSON, how
 * long a record stays valid, the mesh key made from a position, and the box that counts as Japan.
 * The cases sit mostly on the edges, where rounding, inclusive bounds and non-finite numbers
 * decide the result.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "services/products/jshis/ground_info.h"
#include "services/products/jshis/jshis_ground_service.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using nlohmann::json;

TEST(JshisGroundInfo, ReadsTheServiceRecordAndWritesItBackInOrder) {
    const GroundInfo info = GroundInfo::fromJson(json::parse(
        R"({"arv600": 1.8, "avs": 312, "arv": null, "meshcode": "5339452812",
            "at": 1700000000123.9, "negative": "true", "extra": 1})"));
    EXPECT_EQ(info.arv600, 1.8);
    EXPECT_EQ(info.avs, 312.0);
    EXPECT_FALSE(info.arv);
    EXPECT_EQ(info.meshcode, QStringLiteral("5339452812"));
    EXPECT_EQ(info.at, 1'700'000'000'123) << "the fraction is cut off";
    EXPECT_FALSE(info.negative) << "only the value true marks an entry negative";
    // Whole numbers come back as doubles, an absent value is written as null, and the unknown
    // member is dropped. A default nlohmann object would sort its keys and put "arv" first, so the
    // dump also fixes the order of writing.
    EXPECT_EQ(info.toJson().dump(),
              R"({"arv600":1.8,"avs":312.0,"arv":null,"meshcode":"5339452812",)"
              R"("at":1700000000123,"negative":false})");

    const GroundInfo bare = GroundInfo::fromJson(json::parse(R"({"negative": true})"));
    EXPECT_EQ(bare.at, 0) << "a record without \"at\" is from the epoch start";
    EXPECT_TRUE(bare.negative);
    // Rounding down would give -3.
    EXPECT_EQ(GroundInfo::fromJson(json{{"at", -2.7}}).at, -2) << "cut toward zero";
    EXPECT_EQ(GroundInfo::fromJson(json{{"at", 8.64e15}}).at, 8'640'000'000'000'000);
}

TEST(JshisGroundInfo, RefusesValuesOfTheWrongKindAndInstantsOutOfRange) {
    // The limit of 8.64e15 is itself accepted, and one more or less is still exact in a double, so
    // the cases just beyond it are true neighbours.
    const json refused[] = {
        json::array(),
        {{"arv600", "1.8"}},
        {{"avs", true}},
        {{"arv", json::object()}},
        {{"meshcode", 5339452812}},
        {{"at", "0"}},
        {{"at", 8.64e15 + 1}},
        {{"at", -8.64e15 - 1}},
        {{"at", 1e300}},
    };
    for (const json& record : refused) {
        EXPECT_ANY_THROW(GroundInfo::fromJson(record)) << record.dump();
    }
}

TEST(JshisGroundInfo, IsValidFromFiveMinutesAheadUntilItsLifetimeEnds) {
    const qint64 now = 1'700'000'000'000;
    const qint64 lifetime = 6 * 3'600'000;
    const struct {
        qint64 ageMs;
        bool valid;
    } cases[] = {
        {-4 * 60'000, true}, {-300'000, true},     {-300'001, false}, {-6 * 60'000, false},
        {0, true},           {lifetime - 1, true}, {lifetime, false},
    };
    for (const auto& c : cases) {
        GroundInfo info;
        info.at = now - c.ageMs;
        EXPECT_EQ(info.isValid(now, lifetime), c.valid) << "age " << c.ageMs;
    }
}

TEST(JshisGroundInfo, MeshKeysRoundHalvesAwayFromZero) {
    // 35 / 0.00225 is 15555.56, rounded to 15556, and 139 / 0.00278 is 50000.
    EXPECT_EQ(JshisGroundService::keyFor(35.0, 139.0), QStringLiteral("15556_50000"));
    EXPECT_EQ(JshisGroundService::keyFor(35.001, 139.001), QStringLiteral("15556_50000"));
    EXPECT_EQ(JshisGroundService::keyFor(-35.0, -139.0), QStringLiteral("-15556_-50000"));
    // 0.003375 / 0.00225 gives 1.5 and 0.00695 / 0.00278 gives 2.5 exactly.
    EXPECT_EQ(JshisGroundService::keyFor(0.0033750, 0.00695), QStringLiteral("2_3"));
    // Rounding halves to even would turn 2.5 into 2, and rounding them upward would turn -1.5 into
    // -1.
    EXPECT_EQ(JshisGroundService::keyFor(-0.0033750, -0.00695), QStringLiteral("-2_-3"));
    // Small negative quotients round to negative zero, which must not appear as "-0".
    EXPECT_EQ(JshisGroundService::keyFor(-0.0001, -0.0001), QStringLiteral("0_0"));
    // 1e300 / 0.00225 is about 4.44e302, a 4 followed by 302 digits, far beyond any built-in
    // integer type.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^4[0-9]{302}_0$"))
                    .match(JshisGroundService::keyFor(1e300, 0))
                    .hasMatch())
        << "a far position is formatted, not overflowed";
}

TEST(JshisGroundInfo, JapanIsTheBoxWithItsBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double latitude;
        double longitude;
        bool inside;
    } cases[] = {
        {20, 122, true},     {47, 154, true},     {35, 139, true},
        {19.99, 139, false}, {47.01, 139, false}, {35, 121.99, false},
        {35, 154.01, false}, {nan, 139, false},   {35, inf, false},
    };
    // Comparisons with NaN are false, so the box has to be tested as "within the bounds"; a test
    // for "outside" would let NaN through.
    for (const auto& c : cases) {
        EXPECT_EQ(JshisGroundService::inJapan(c.latitude, c.longitude), c.inside)
            << c.latitude << ", " << c.longitude;
    }
}

}  // namespace
}  // namespace varnek
