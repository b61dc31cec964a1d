#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "geo_names/geo_polygon.h"

// The parsed overseas gazetteer: immutable once built, shared with the UI
// thread as a whole.
namespace varnek::gazetteer {

// Languages index every name list in this order.
enum Lang { kZh = 0, kEn = 1, kJa = 2, kKo = 3 };
using Names = std::array<QString, 4>;

// "en", "ja" and "ko" name their languages; every other code means Chinese.
Lang languageOf(const QString& code);

// A first-level administrative area (or a whole country where the data has no
// finer division); localName is the Chinese name the Chinese-area rules use.
struct Admin1 {
    QString country;
    Names names;
    QString localName;
    std::vector<GeoPolygon> polygons;
};

// A Chinese county.
struct Cn {
    QString name;
    std::vector<GeoPolygon> polygons;
};

struct Sea {
    Names names;
    std::vector<GeoPolygon> polygons;

    bool isTaiwanStrait() const { return names[kEn] == QLatin1String("Taiwan Strait"); }
};

struct Place {
    double lat = 0.0;
    double lon = 0.0;
    QString country;
    Names names;
};

struct Feature {
    Names names;
    std::vector<GeoPolygon> polygons;
};

// A polyline with its box; fault lines carry empty plate codes.
struct Line {
    QString plateA;
    QString plateB;
    std::vector<double> coordinates;
    double minLon = 0.0;
    double maxLon = 0.0;
    double minLat = 0.0;
    double maxLat = 0.0;
};

struct Fault {
    QString name;
    std::vector<Line> lines;
};

struct Data {
    QHash<QString, Names> countries;
    std::vector<Admin1> admin1;
    std::vector<Cn> cn;
    std::vector<Sea> seas;
    std::vector<Place> places;
    QHash<QString, Names> plateNames;
    std::vector<Line> plateLines;
    std::vector<Feature> features;
    std::vector<Fault> faults;
};

// Gunzips and reads the gazetteer document; throws std::exception when the
// stream, the JSON or its structure is bad. Runs on a worker.
std::shared_ptr<const Data> parse(const QByteArray& gzipped);

// The same for the JSON text itself.
std::shared_ptr<const Data> parseJson(const QByteArray& json);

}  // namespace varnek::gazetteer
