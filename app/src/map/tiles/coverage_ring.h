#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace varnek {

// One ring of the area where the street service draws in GCJ-02 positions:
// (longitude, latitude) points in file order and their bounding box.
class CoverageRing {
public:
    explicit CoverageRing(std::vector<QPointF> points);

    // Even-odd test inside the inclusive bounding box.
    bool contains(double longitude, double latitude) const;
    // True when the inclusive boxes overlap.
    bool touches(double west, double east, double south, double north) const;

    double west() const { return m_west; }
    double east() const { return m_east; }
    double south() const { return m_south; }
    double north() const { return m_north; }

private:
    std::vector<QPointF> m_points;
    double m_west = 0;
    double m_east = 0;
    double m_south = 0;
    double m_north = 0;
};

namespace coverage_ring {

// The rings of a JSON array of rings of [lon, lat, ...] points; none when the
// text breaks that shape anywhere.
std::optional<std::vector<CoverageRing>> parse(const QByteArray& json);
// The shipped coverage (assets/Resource/ditu-gcj-coverage.json); none when it
// cannot be read or parsed, after one console line saying why.
std::optional<std::vector<CoverageRing>> loadShipped();

}  // namespace coverage_ring

}  // namespace varnek
