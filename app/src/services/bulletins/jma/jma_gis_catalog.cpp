/*
 * Loads JMA area layers from gzipped GeoJSON and hands them out as shared futures. load starts a
 * layer's read at its first request and stores the future; startLoad launches jmaGisRunLoad, which
 * reads the file, awaits the decoding and passes the tree to areasOf. That walks the features and
 * uses polygons, lines and ring to turn coordinates into points. Values of the wrong kind at the
 * outer levels throw and fail the whole load, while unusable rings, positions and features are
 * left out.
 */
#include "services/bulletins/jma/jma_gis_catalog.h"

#include <QDir>
#include <QFile>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/unawaited_task.h"
#include "config/asset_paths.h"
#include "io/format_error.h"
#include "io/json/balanced_json.h"

namespace varnek {

namespace {

using Json = nlohmann::json;

// A member that may be absent; null when it is.
const Json* jmaGisMember(const Json& object, const char* name) {
    // The pointer leads into the object, so it is valid only while the JSON tree lives unchanged.
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A property as trimmed text: numbers and other values by their JSON text.
QString jmaGisPropertyText(const Json* properties, const char* name) {
    // A feature without properties reads as empty text, which makes areasOf skip it.
    if (properties == nullptr) {
        return {};
    }
    const Json* value = jmaGisMember(*properties, name);
    if (value == nullptr || value->is_null()) {
        return {};
    }
    // A string is taken directly because dump would keep its quotes; a number such as 130000
    // becomes "130000".
    const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                            : QString::fromStdString(value->dump());
    return text.trimmed();
}

// A missing or non-text type gives "", which matches no branch in polygons or lines, so such a
// geometry yields nothing.
std::string jmaGisGeometryType(const Json& geometry) {
    const Json* type = jmaGisMember(geometry, "type");
    return type != nullptr && type->is_string() ? type->get<std::string>() : std::string();
}

// The coordinates of a geometry: absent counts as an empty list.
const Json& jmaGisCoordinates(const Json& geometry) {
    // Static because the function returns a reference; a local array would be gone by the time the
    // caller reads it.
    static const Json kEmpty = Json::array();
    const Json* coordinates = jmaGisMember(geometry, "coordinates");
    if (coordinates == nullptr) {
        return kEmpty;
    }
    if (!coordinates->is_array()) {
        throw FormatError("JMA GIS coordinates are not a list");
    }
    return *coordinates;
}

// Reads the asset, decodes it off the UI thread and fulfils the promise.
QCoro::Task<void> jmaGisRunLoad(QString path,
                                std::shared_ptr<QPromise<QList<JmaGisArea>>> promise) {
    // Nobody awaits this task, so an error can reach callers only through the promise; hence
    // everything is caught, failures of areasOf included.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw FormatError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        }
        const QByteArray bytes = file.readAll();
        const Json root = co_await BalancedJson::decodeGzipJson(bytes);
        promise->addResult(JmaGisCatalog::areasOf(root));
    } catch (...) {
        promise->setException(std::current_exception());
    }
    // Needed after a result and after an exception alike: without it the future would not be
    // reported as finished.
    promise->finish();
}

}  // namespace

namespace jma_gis_catalog {

QString assetFileName(JmaGisLayer layer) {
    switch (layer) {
        case JmaGisLayer::forecastLocal:
            return QStringLiteral("jma_forecast_local_areas.geojson.gz");
    }
    return {};
}

QString layerName(JmaGisLayer layer) {
    switch (layer) {
        case JmaGisLayer::forecastLocal:
            return QStringLiteral("forecastLocal");
    }
    return {};
}

}  // namespace jma_gis_catalog

JmaGisCatalog& JmaGisCatalog::instance() {
    // Never destroyed: a pending load may finish after any exit order.
    static JmaGisCatalog* catalog = new JmaGisCatalog(asset_paths::assetsDir());
    return *catalog;
}

JmaGisCatalog::JmaGisCatalog(QString assetsDir) : m_assetsDir(std::move(assetsDir)) {}

// m_loads has no lock, so calls must come from one thread. The stored future is kept after it
// finishes, and later callers get a copy sharing the same result or error.
QFuture<QList<JmaGisArea>> JmaGisCatalog::load(JmaGisLayer layer) {
    auto found = m_loads.constFind(layer);
    if (found == m_loads.constEnd()) {
        found = m_loads.insert(layer, startLoad(layer));
    }
    return *found;
}

QFuture<QList<JmaGisArea>> JmaGisCatalog::startLoad(JmaGisLayer layer) {
    auto promise = std::make_shared<QPromise<QList<JmaGisArea>>>();
    promise->start();
    // Taken before the promise is moved into the task below, after which this pointer is empty.
    QFuture<QList<JmaGisArea>> future = promise->future();
    const QString path =
        QDir(m_assetsDir)
            .filePath(QStringLiteral("Resource/") + jma_gis_catalog::assetFileName(layer));
    // Dropping the task does not stop it: it runs until the promise is kept.
    startUnawaited(QStringLiteral("jma gis catalog: jma gis run load"),
                   jmaGisRunLoad(path, std::move(promise)));
    return future;
}

// GeoJSON puts longitude first, so [139.7, 35.6] becomes latitude 35.6, longitude 139.7. Skipped
// entries can leave fewer points than the list has, so callers check the size of the result, not
// of the input.
QList<LatLng> JmaGisCatalog::ring(const Json& coordinates) {
    QList<LatLng> points;
    if (!coordinates.is_array()) {
        return points;
    }
    for (const Json& position : coordinates) {
        if (position.is_array() && position.size() >= 2 && position[0].is_number() &&
            position[1].is_number()) {
            points.append({position[1].get<double>(), position[0].get<double>()});
        }
    }
    return points;
}

QList<JmaGisPolygon> JmaGisCatalog::polygons(const Json& geometry) {
    const std::string type = jmaGisGeometryType(geometry);
    const Json& coordinates = jmaGisCoordinates(geometry);
    // A Polygon is one list of rings and a MultiPolygon a list of such lists; collecting both as
    // candidates lets one loop handle them. The pointers lead into the geometry and own nothing.
    QList<const Json*> candidates;
    if (type == "Polygon") {
        candidates.append(&coordinates);
    } else if (type == "MultiPolygon") {
        for (const Json& candidate : coordinates) {
            if (candidate.is_array()) {
                candidates.append(&candidate);
            }
        }
    }
    QList<JmaGisPolygon> result;
    for (const Json* candidate : candidates) {
        // Marks the first entry that is a list, which is taken as the outer ring; entries of other
        // kinds before it do not use up that place.
        bool first = true;
        JmaGisPolygon polygon;
        bool outerKept = false;
        for (const Json& ringJson : *candidate) {
            if (!ringJson.is_array()) {
                continue;
            }
            QList<LatLng> points = ring(ringJson);
            if (first) {
                first = false;
                outerKept = points.size() >= 3;
                if (!outerKept) {
                    // Without a usable outer ring the holes mean nothing, so the whole candidate
                    // is dropped. A hole that is too short is dropped alone.
                    break;
                }
                polygon.outer = std::move(points);
            } else if (points.size() >= 3) {
                polygon.holes.append(std::move(points));
            }
        }
        // Still false when the candidate held no ring at all, which keeps polygons without an
        // outer ring out of the result.
        if (outerKept) {
            result.append(std::move(polygon));
        }
    }
    return result;
}

// Needs two points per line where a ring needs three. areasOf uses the result only to learn
// whether the geometry has a drawable line.
QList<QList<LatLng>> JmaGisCatalog::lines(const Json& geometry) {
    const std::string type = jmaGisGeometryType(geometry);
    QList<QList<LatLng>> result;
    if (type == "LineString") {
        QList<LatLng> line = ring(jmaGisCoordinates(geometry));
        if (line.size() >= 2) {
            result.append(std::move(line));
        }
    } else if (type == "MultiLineString") {
        for (const Json& member : jmaGisCoordinates(geometry)) {
            if (!member.is_array()) {
                continue;
            }
            QList<LatLng> line = ring(member);
            if (line.size() >= 2) {
                result.append(std::move(line));
            }
        }
    }
    return result;
}

// A collection without "features" gives an empty list, but one whose "features" is no list throws.
// Entries that are not objects are skipped.
QList<JmaGisArea> JmaGisCatalog::areasOf(const Json& root) {
    if (!root.is_object()) {
        throw FormatError("JMA GIS collection is not an object");
    }
    QList<JmaGisArea> areas;
    const Json* features = jmaGisMember(root, "features");
    if (features == nullptr) {
        return areas;
    }
    if (!features->is_array()) {
        throw FormatError("JMA GIS features are not a list");
    }
    for (const Json& feature : *features) {
        if (!feature.is_object()) {
            continue;
        }
        const Json* properties = jmaGisMember(feature, "properties");
        if (properties != nullptr && !properties->is_object()) {
            throw FormatError("JMA GIS properties are not an object");
        }
        const Json* geometry = jmaGisMember(feature, "geometry");
        if (geometry != nullptr && !geometry->is_object()) {
            throw FormatError("JMA GIS geometry is not an object");
        }
        const QString code = jmaGisPropertyText(properties, "code");
        const QString name = jmaGisPropertyText(properties, "name");
        if (code.isEmpty() || name.isEmpty() || geometry == nullptr) {
            continue;
        }
        QList<JmaGisPolygon> found = polygons(*geometry);
        // Lines are looked for only when no polygon was found. A feature with usable lines is kept
        // with an empty polygon list, so its code and name stay available.
        if (found.isEmpty() && lines(*geometry).isEmpty()) {
            continue;
        }
        areas.append({code, name, std::move(found)});
    }
    return areas;
}

}  // namespace varnek
