#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "geo_names/geo_utils.h"

namespace varnek {
namespace {

using namespace geo_utils;
using nlohmann::json;

// The textbook recursion, kept here only as the reference the iterative split must match.
double referenceDistance(const LatLng& p, const LatLng& a, const LatLng& b) {
    const double dx = b.longitude - a.longitude;
    const double dy = b.latitude - a.latitude;
    if (dx == 0 && dy == 0) {
        return std::hypot(p.longitude - a.longitude, p.latitude - a.latitude);
    }
    const double t = std::clamp(
        ((p.longitude - a.longitude) * dx + (p.latitude - a.latitude) * dy) / (dx * dx + dy * dy),
        0.0, 1.0);
    return std::hypot(p.longitude - a.longitude - t * dx, p.latitude - a.latitude - t * dy);
}

void referenceSplit(const QList<LatLng>& points, qsizetype first, qsizetype last, double tolerance,
                    QList<LatLng>& out) {
    qsizetype found = -1;
    double greatest = 0;
    for (qsizetype i = first + 1; i < last; ++i) {
        const double d = referenceDistance(points[i], points[first], points[last]);
        if (d > greatest) {
            greatest = d;
            found = i;
        }
    }
    if (found >= 0 && greatest > tolerance) {
        referenceSplit(points, first, found, tolerance, out);
        out.append(points[found]);
        referenceSplit(points, found, last, tolerance, out);
    }
}

QList<LatLng> referenceSimplify(const QList<LatLng>& points, double tolerance) {
    QList<LatLng> out{points.front()};
    referenceSplit(points, 0, points.size() - 1, tolerance, out);
    out.append(points.back());
    return out;
}

TEST(GeoUtils, SimplifyLineKeepsShortLinesAndDropsStraightRuns) {
    const QList<LatLng> two{{1, 2}, {3, 4}};
    const QList<LatLng> same = simplifyLine(two, 0.5);
    EXPECT_TRUE(same.isSharedWith(two));  // the list itself, not a copy

    QList<LatLng> straight;
    for (int i = 0; i < 10; ++i) {
        straight.append({0.5 * i, 1.0 * i});
    }
    EXPECT_EQ(simplifyLine(straight, 0.001), (QList<LatLng>{straight.front(), straight.back()}));
    EXPECT_TRUE(simplifyLine(straight, 0).isSharedWith(straight));
    EXPECT_TRUE(simplifyLine(straight, -1).isSharedWith(straight));
    EXPECT_TRUE(
        simplifyLine(straight, std::numeric_limits<double>::quiet_NaN()).isSharedWith(straight));
}

TEST(GeoUtils, SimplifyLineMeasuresSegmentsAndKeepsTheEarliestOfEqualPeaks) {
    // Two peaks of the same height: only the first is kept at a tolerance between
    // the peak and what is left of the second after splitting there.
    const QList<LatLng> peaks{{0, 0}, {1, 1}, {0, 2}, {1, 3}, {0, 4}};
    EXPECT_EQ(simplifyLine(peaks, 0.9), (QList<LatLng>{{0, 0}, {1, 1}, {0, 4}}));
    // A point beyond the end of the chord is measured to the end point, not to
    // the infinite line through the chord (which it lies on).
    const QList<LatLng> overshoot{{0, 0}, {0, 3}, {0, 1}};
    EXPECT_EQ(simplifyLine(overshoot, 1.5), overshoot);
    EXPECT_EQ(simplifyLine(overshoot, 2.5), (QList<LatLng>{{0, 0}, {0, 1}}));
}

TEST(GeoUtils, SimplifyLineMatchesTheRecursiveSplitOnLongLines) {
    std::mt19937 random(7);
    std::normal_distribution<double> step(0.0, 0.05);
    QList<LatLng> walk{{30, 120}};
    for (int i = 1; i < 5000; ++i) {
        walk.append({walk.back().latitude + step(random), walk.back().longitude + step(random)});
    }
    // A sawtooth whose teeth grow: every split peels off the last tooth, so the
    // split goes as deep as the line is long.
    QList<LatLng> sawtooth;
    for (int i = 0; i < 3000; ++i) {
        sawtooth.append({(i % 2 == 0 ? 1.0 : -1.0) * i, 0.01 * i});
    }
    for (const QList<LatLng>* line : {&walk, &sawtooth}) {
        for (const double tolerance : {0.0005, 0.02, 0.3, 5.0}) {
            SCOPED_TRACE(::testing::Message() << line->size() << " points at " << tolerance);
            const QList<LatLng> simplified = simplifyLine(*line, tolerance);
            EXPECT_EQ(simplified, referenceSimplify(*line, tolerance));
        }
    }
    // A fine half circle keeps every point.
    QList<LatLng> arc;
    for (int i = 0; i < 100'000; ++i) {
        const double angle = 3.141592653589793 * i / 100'000;
        arc.append({10 * std::sin(angle), 10 * std::cos(angle)});
    }
    EXPECT_EQ(simplifyLine(arc, 1e-12), arc);
}

TEST(GeoUtils, PointInRingCountsTheWesternEdgeOnly) {
    const Ring square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    Ring closed = square;
    closed.append(square.front());
    const struct {
        LatLng point;
        bool inside;
    } cases[] = {
        {{5, 5}, true},       {{5, 0}, true},   {{5, 10}, false},
        {{5, -0.001}, false}, {{11, 5}, false}, {{5, 370}, false},  // no wrapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.latitude << ", " << c.point.longitude);
        EXPECT_EQ(pointInRing(c.point, square), c.inside);
        EXPECT_EQ(pointInRing(c.point, closed), c.inside);
    }
    EXPECT_FALSE(pointInRing({0, 0}, Ring{}));
}

TEST(GeoUtils, NearestPointOnRingIsTheFootOfThePerpendicular) {
    const Ring square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const LatLng foot = nearestPointOnRing({1, 5}, square);  // nearest edge: the south one
    EXPECT_NEAR(foot.latitude, 0, 1e-12);
    EXPECT_NEAR(foot.longitude, 5, 1e-12);
    // The closing edge from the last point back to the first counts.
    const LatLng west = nearestPointOnRing({5, -1}, square);
    EXPECT_NEAR(west.latitude, 5, 1e-12);
    EXPECT_NEAR(west.longitude, 0, 1e-12);
    // Past the end of every edge: the corner.
    const LatLng corner = nearestPointOnRing({-3, -4}, square);
    EXPECT_NEAR(corner.latitude, 0, 1e-12);
    EXPECT_NEAR(corner.longitude, 0, 1e-12);
    // A repeated point forms a zero-length edge and is returned as it is.
    EXPECT_EQ(nearestPointOnRing({2, 2}, Ring{{1, 1}, {1, 1}}), (LatLng{1, 1}));
    EXPECT_EQ(nearestPointOnRing({2, 2}, Ring{}), (LatLng{2, 2}));
}

TEST(GeoUtils, NearestPointOnRingMeasuresInTheLocalPlane) {
    // At 60 degrees a degree of longitude is half a degree of latitude: the
    // eastern edge 1.5 degrees away is nearer than the northern edge 1 degree away.
    const Ring box{{59, 0}, {61, 0}, {61, 11.5}, {59, 11.5}};
    const LatLng nearest = nearestPointOnRing({60, 10}, box);
    EXPECT_NEAR(nearest.latitude, 60, 1e-9);
    EXPECT_NEAR(nearest.longitude, 11.5, 1e-9);
}

TEST(GeoUtils, EffectiveRadiusSteps) {
    const std::pair<double, double> cases[] = {
        {3.0, 150}, {4.5, 150}, {4.51, 200}, {5.0, 200},
        {6.0, 400}, {7.0, 700}, {7.1, 1000}, {std::numeric_limits<double>::quiet_NaN(), 1000},
    };
    for (const auto& [magnitude, km] : cases) {
        SCOPED_TRACE(magnitude);
        EXPECT_EQ(effectiveRadiusKm(magnitude), km);
    }
}

TEST(GeoUtils, PolygonsFromGeometryByType) {
    const json square = json::parse("[[[0,0,5],[10,0],[10,10],[0,10]],[[2,2],[3,2],[3,3]]]");
    const QList<Polygon> one = polygonsFromGeometry("Polygon", square);
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(one[0].size(), 2);               // outer ring and hole
    EXPECT_EQ(one[0][0][1], (LatLng{0, 10}));  // [longitude, latitude], height ignored
    EXPECT_EQ(one[0][1].size(), 3);

    const json three = json::array({square, square, json::array({square[1]})});
    const QList<Polygon> parts = polygonsFromGeometry("MultiPolygon", three);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[2][0].size(), 3);

    EXPECT_TRUE(polygonsFromGeometry("LineString", json::parse("[[0,0],[1,1]]")).isEmpty());
    EXPECT_TRUE(polygonsFromGeometry("Polygon", json()).isEmpty());
    for (const char* wrong : {"[1, 2]", "[[[0]]]", "[[[\"0\", 1]]]", "{\"a\": 1}"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(polygonsFromGeometry("Polygon", json::parse(wrong)), std::invalid_argument);
    }
    EXPECT_THROW(polygonsFromGeometry("MultiPolygon", json(3)), std::invalid_argument);
}

TEST(GeoUtils, FeaturesOfSkipsWhatIsNoFeature) {
    const json collection =
        json::parse(R"({"features": [{"id": 1}, 2, null, {"id": 3}], "type": "x"})");
    const auto features = featuresOf(collection);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[1].get().at("id"), 3);
    EXPECT_TRUE(featuresOf(json::parse(R"({"features": {"id": 1}})")).empty());
    EXPECT_TRUE(featuresOf(json::array({json::object()})).empty());
}

}  // namespace
}  // namespace varnek
