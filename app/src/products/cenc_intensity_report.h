#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

struct CencGeoPoint {
    double longitude = 0.0;
    double latitude = 0.0;

    // "(104.1, 30.5)".
    QString toString() const;

    friend bool operator==(const CencGeoPoint&, const CencGeoPoint&) = default;
};

// One isoseismal area.
struct CencIntensityPolygon {
    qint64 degree = 0;  // intensity degree
    QList<CencGeoPoint> ring{};

    friend bool operator==(const CencIntensityPolygon&, const CencIntensityPolygon&) = default;
};

struct CencStationIntensity {
    QString station{};
    double longitude = 0.0;
    double latitude = 0.0;
    double intensity = 0.0;

    friend bool operator==(const CencStationIntensity&, const CencStationIntensity&) = default;
};

// Degrees.
struct CencGeoBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;

    friend bool operator==(const CencGeoBounds&, const CencGeoBounds&) = default;
};

// The intensity map of one CENC event.
struct CencIntensityReport {
    qint64 eventId = 0;
    QString description{};
    QList<CencIntensityPolygon> polygons{};
    QList<CencStationIntensity> stations{};

    // Reads {"publishedAt", "eventId", "description", "productId", "polygons":
    // [{"degree", "threshold", "areaKm2", "ring": [[lon, lat], ...]}],
    // "stations": [{"station", "longitude", "latitude", "intensity", "town",
    // "distanceKm", "pga", "pgv"}]}; throws FormatError.
    static CencIntensityReport fromFeed(const nlohmann::json& json);

    bool isEmpty() const;
    // The box of every ring point and station; nothing without a point.
    std::optional<CencGeoBounds> bounds() const;
    // The strongest degree, station intensities counted by their rounded
    // degree in 1..12; 0 for a report without polygons and stations.
    qint64 maxDegree() const;
    // The distinct degrees of the same collection, strongest first.
    QList<qint64> degrees() const;

    friend bool operator==(const CencIntensityReport&, const CencIntensityReport&) = default;
};

}  // namespace varnek
