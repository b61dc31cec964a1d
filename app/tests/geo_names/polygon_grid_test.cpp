#include <gtest/gtest.h>

#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "config/asset_paths.h"
#include "geo_names/geo_polygon.h"
#include "geo_names/polygon_grid.h"

namespace varnek {
namespace {

using nlohmann::json;

// The polygons of the shipped region table, in the order a lookup tries them.
std::vector<GeoPolygon> shippedPolygons() {
    QFile file(asset_paths::assetPath(QStringLiteral("data/epicenter_regions.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    std::vector<GeoPolygon> polygons;
    const json document = json::parse(text.begin(), text.end());
    for (const json& region : document.at("regions")) {
        for (const json& rings : region.value("p", json::array())) {
            polygons.push_back(GeoPolygon::fromJson(rings));
        }
    }
    return polygons;
}

std::vector<const GeoPolygon*> pointersTo(const std::vector<GeoPolygon>& polygons) {
    std::vector<const GeoPolygon*> pointers;
    for (const GeoPolygon& polygon : polygons) {
        pointers.push_back(&polygon);
    }
    return pointers;
}

std::optional<int> firstHoldingByScan(const std::vector<GeoPolygon>& polygons, double lon,
                                      double lat) {
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].contains(lon, lat)) {
            return int(i);
        }
    }
    return std::nullopt;
}

std::optional<int> firstHoldingByGrid(const PolygonGrid& grid,
                                      const std::vector<GeoPolygon>& polygons, double lon,
                                      double lat) {
    for (const int i : grid.candidates(lon, lat)) {
        if (polygons[std::size_t(i)].contains(lon, lat)) {
            return i;
        }
    }
    return std::nullopt;
}

// Points where a grid can go wrong: every vertex of the outer rings and every corner of their
// boxes (on cell borders when whole), plus a lattice over the given span.
std::vector<std::pair<double, double>> probePoints(const std::vector<GeoPolygon>& polygons,
                                                   double minLon, double maxLon, double minLat,
                                                   double maxLat, double step) {
    std::vector<std::pair<double, double>> points;
    for (const GeoPolygon& polygon : polygons) {
        const std::vector<double>& outer = polygon.rings().front();
        for (std::size_t i = 0; i + 1 < outer.size(); i += 2) {
            points.emplace_back(outer[i], outer[i + 1]);
        }
        for (const double lon : {polygon.minLon(), polygon.maxLon()}) {
            for (const double lat : {polygon.minLat(), polygon.maxLat()}) {
                points.emplace_back(lon, lat);
            }
        }
    }
    for (double lat = minLat; lat <= maxLat; lat += step) {
        for (double lon = minLon; lon <= maxLon; lon += step) {
            points.emplace_back(lon, lat);
        }
    }
    return points;
}

void expectSameAsScan(const std::vector<GeoPolygon>& polygons,
                      const std::vector<std::pair<double, double>>& points) {
    const PolygonGrid grid(pointersTo(polygons));
    int differing = 0;
    int held = 0;
    for (const auto& [lon, lat] : points) {
        const std::optional<int> expected = firstHoldingByScan(polygons, lon, lat);
        held += expected.has_value();
        if (firstHoldingByGrid(grid, polygons, lon, lat) != expected && ++differing <= 5) {
            ADD_FAILURE() << "at " << lon << ", " << lat;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(held, 0);  // the points do reach into polygons
}

TEST(PolygonGrid, FindsWhatAScanOfTheShippedRegionsFinds) {
    const std::vector<GeoPolygon> polygons = shippedPolygons();
    ASSERT_GT(polygons.size(), 1'000u);
    // Densest where the regions are smallest; the whole world (and past 180 degrees east,
    // where lookups try a second longitude) more coarsely.
    std::vector<std::pair<double, double>> points =
        probePoints(polygons, 122.013, 148.0, 23.007, 46.0, 0.17);
    const std::vector<std::pair<double, double>> world =
        probePoints({}, -359.5, 359.5, -89.9, 89.9, 2.3);
    points.insert(points.end(), world.begin(), world.end());
    expectSameAsScan(polygons, points);
}

TEST(PolygonGrid, EdgesOfTheGridAndOfItsRange) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const auto square = [](double lon0, double lat0, double lon1, double lat1) {
        return GeoPolygon(
            std::vector<std::vector<double>>{{lon0, lat0, lon1, lat0, lon1, lat1, lon0, lat1}});
    };
    const std::vector<GeoPolygon> polygons{
        square(2.0, 2.0, 3.0, 3.0),                       // on whole degrees: borders of cells
        square(2.5, 2.5, 7.0, 4.0),                       // overlaps the first, later in the list
        GeoPolygon(std::vector<std::vector<double>>(1)),  // no points: no box, holds nothing
        square(-1e9, -1e3, 1e9, -80.0),                   // far beyond the range
        square(-180.0, 89.5, 180.0, 90.0),                // along the top of the range
    };
    std::vector<std::pair<double, double>> points =
        probePoints(polygons, -361.0, 361.0, -91.0, 91.0, 0.5);
    for (const auto& point : std::vector<std::pair<double, double>>{
             {kNaN, 2.5}, {2.5, kNaN}, {1e6, -500.0}, {2.0, 3.0}, {3.0, 3.0}, {7.0, 2.5}}) {
        points.push_back(point);
    }
    expectSameAsScan(polygons, points);
    EXPECT_TRUE(PolygonGrid().candidates(2.5, 2.5).empty());
}

}  // namespace
}  // namespace varnek
