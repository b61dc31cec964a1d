/*
 * Turns the shipped GeoJSON files and the tide-station table into polygons, lines and records, and
 * hands out styled descriptors simplified per zoom. ensureLoaded() starts two workers, one for the
 * land and one for the rest; both parse their files, prepare descriptors for the usual zooms and
 * collect failures as text instead of throwing. Once both halves are in, they are joined, stored
 * by takeMainLoad() and announced with changed(). The administrative regions take a separate path
 * with one worker and a future of their own. The getters by zoom serve the prepared lists and
 * build a missing zoom on demand.
 */
#include "map/static_layers.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "async/worker_outcome.h"
#include "async/worker_pool.h"
#include "config/asset_paths.h"
#include "geo_names/wgs84_geodesic.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcStaticLayers, "varnek.map.static")

using Json = nlohmann::json;
using Line = QList<LatLng>;
using Lines = QList<Line>;

// The zooms the map asks for; their descriptors are prepared with the load.
constexpr int kFirstPreparedZoom = 3;
constexpr int kLastPreparedZoom = 10;

const QColor kLandFill(0x3C, 0x3C, 0x3C);
const QColor kLandBorder(0x5A, 0x5A, 0x5A);
const QColor kFaultColor(0x8D, 0x6F, 0x64);
constexpr double kFaultWidth = 0.8;
// Plate boundaries: thinner and warmer than the faults they sit above.
const QColor kBoundaryColor(0xB0, 0x5A, 0x48);
constexpr double kBoundaryWidth = 0.6;

// About 0.8 pixel at the zoom, in degrees.
double tolerance(int zoom) {
    // The world is 256 × 2^zoom pixels wide. Zoom 3 gives 360 / 2048 × 0.8 ≈ 0.141 degrees and
    // zoom 10 about 0.0011, so the limits act only outside the prepared zooms: zoom 2 would give
    // 0.281 and is cut to 0.2, zoom 11 would give 0.00055 and is raised to 0.0008.
    return std::clamp(360.0 / (std::pow(2.0, zoom) * 256.0) * 0.8, 0.0008, 0.2);
}

// Reads and parses a whole file. A file that cannot be opened and text that cannot be parsed both
// end as std::runtime_error naming the file, which the callers catch and turn into a console line.
Json readAsset(const QString& assetsDir, const QString& relative) {
    QFile file(QDir(assetsDir).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()).toStdString());
    }
    const QByteArray bytes = file.readAll();
    try {
        return Json::parse(bytes.cbegin(), bytes.cend());
    } catch (const Json::exception& error) {  // a number beyond a double is out_of_range
        throw std::runtime_error(relative.toStdString() + ": " + error.what());
    }
}

// The text form of a property; empty when it or "properties" is missing.
QString property(const Json& feature, const char* name) {
    // On a value that is not an object find() returns end(), so a malformed feature gives an empty
    // text here and does not throw.
    const auto properties = feature.find("properties");
    if (properties == feature.end() || !properties->is_object()) {
        return {};
    }
    const auto value = properties->find(name);
    if (value == properties->end() || value->is_null()) {
        return {};
    }
    if (value->is_string()) {
        return QString::fromStdString(value->get<std::string>());
    }
    // Numbers and other values go through their JSON text, so a code stored as 130 and one stored
    // as "130" give the same string.
    return QString::fromStdString(value->dump());
}

// The pointer leads into the feature itself and is valid only while the parsed document lives,
// which is why the readers keep their Json in a local for the whole loop. A missing geometry and a
// null one, which GeoJSON allows, both give nullptr.
const Json* geometryOf(const Json& feature) {
    const auto geometry = feature.find("geometry");
    return geometry != feature.end() && geometry->is_object() ? &*geometry : nullptr;
}

std::string typeOf(const Json& geometry) {
    const auto type = geometry.find("type");
    return type != geometry.end() && type->is_string() ? type->get<std::string>() : std::string();
}

const Json& coordinatesOf(const Json& geometry) {
    // Static because the function returns a reference: a missing member is answered with this null
    // value, which must outlive the call.
    static const Json kNone;
    const auto coordinates = geometry.find("coordinates");
    return coordinates != geometry.end() ? *coordinates : kNone;
}

Lines linesOf(const Json& geometry) {
    return geo_utils::linesFromGeometry(typeOf(geometry), coordinatesOf(geometry));
}

QList<geo_utils::Polygon> polygonsOf(const Json& geometry) {
    return geo_utils::polygonsFromGeometry(typeOf(geometry), coordinatesOf(geometry));
}

// The line simplified for the zoom, or the line itself (the same list, so held once for every
// zoom that draws it so) when simplifying would drop less than a tenth of its points: the
// shipped land is drawn nearly point for point from zoom 8 on, and three near-copies of it
// were a third of the map's geodata in memory.
Line simplifiedForZoom(const Line& line, double epsilon) {
    Line simplified = geo_utils::simplifyLine(line, epsilon);
    // In whole numbers: of 100 points, 91 left means 910 > 900 and the original is returned, while
    // 90 left is not above the limit and the simplified line is used.
    return simplified.size() * 10 > line.size() * 9 ? line : simplified;
}

QString failureLine(const char* message, const std::exception& error) {
    return QString::fromUtf8(message) + QString::fromUtf8(error.what());
}

// Makes one descriptor per polygon that still has an outline at this zoom. The names run parallel
// to the polygons, so names[i] must exist for every polygon; skipped polygons leave the result
// shorter than the input, and its indexes do not match the input's.
QList<MapPolygon> landDescriptors(const QList<geo_utils::Polygon>& polygons,
                                  const QStringList& names, int zoom) {
    const double epsilon = tolerance(zoom);
    QList<MapPolygon> descriptors;
    for (qsizetype i = 0; i < polygons.size(); ++i) {
        const geo_utils::Polygon& polygon = polygons[i];
        if (polygon.isEmpty()) {
            continue;
        }
        MapPolygon land;
        land.points = simplifiedForZoom(polygon.front(), epsilon);
        // Fewer than three points enclose no area. An outline that shrinks this far takes its
        // holes with it, since the whole polygon is left out at this zoom.
        if (land.points.size() < 3) {
            continue;
        }
        // Ring 0 is the outline and the rings after it are holes. A hole that becomes too small is
        // dropped alone and the land around it stays.
        for (qsizetype h = 1; h < polygon.size(); ++h) {
            Line hole = simplifiedForZoom(polygon[h], epsilon);
            if (hole.size() >= 3) {
                land.holes.append(std::move(hole));
            }
        }
        land.color = kLandFill;
        land.borderColor = kLandBorder;
        land.borderStrokeWidth = 1.0;
        land.disableHolesBorder = false;
        land.hitValue = names[i];
        descriptors.append(std::move(land));
    }
    return descriptors;
}

// Makes one descriptor per line, not per feature: a feature of three drawable lines gives three
// polylines that all carry names[i] as their hit value. Faults and plate boundaries share this and
// differ only in colour and width.
QList<MapPolyline> lineDescriptors(const QList<Lines>& features, const QStringList& names, int zoom,
                                   const QColor& color, double width) {
    const double epsilon = tolerance(zoom);
    QList<MapPolyline> descriptors;
    for (qsizetype i = 0; i < features.size(); ++i) {
        for (const Line& line : features[i]) {
            // A single point draws no line, so it is left out before any simplifying.
            if (line.size() < 2) {
                continue;
            }
            MapPolyline polyline;
            polyline.points = simplifiedForZoom(line, epsilon);
            polyline.color = color;
            polyline.strokeWidth = width;
            polyline.cap = Qt::RoundCap;
            polyline.join = Qt::RoundJoin;
            polyline.hitValue = names[i];
            descriptors.append(std::move(polyline));
        }
    }
    return descriptors;
}

}  // namespace

// The separators keep the parts apart: code "1" with name "2x" and code "12" with name "x" would
// otherwise give the same key. readSegments() also merges features by this key, so a change here
// changes which coast lines end up in one segment.
QString TsunamiSegment::key() const {
    return code + u'|' + name + u'|' + enName;
}

// Built on a worker; handed to the UI thread whole.
struct StaticLayers::MainLoad {
    // The lists come in pairs: landNames[i] belongs to landPolygons[i]. For faults and boundaries
    // there is one name per feature, however many lines it has.
    QList<geo_utils::Polygon> landPolygons;
    QStringList landNames;
    QList<Lines> faultLines;
    QStringList faultNames;
    QList<Lines> boundaryLines;
    QStringList boundaryNames;
    // The optionals tell a file that could not be read from one that held nothing: without a
    // value, takeMainLoad() leaves the holder's own container as it was.
    std::optional<QList<TsunamiSegment>> chineseSegments;
    std::optional<QList<TsunamiSegment>> japaneseSegments;
    std::optional<QHash<QString, LatLng>> tideStations;
    // Keyed by zoom. These maps become the caches behind the getters by zoom, so the UI thread has
    // no simplifying to do for a zoom that is in them.
    QMap<int, QList<MapPolygon>> land;
    QMap<int, QList<MapPolyline>> faults;
    QMap<int, QList<MapPolyline>> boundaries;
    QStringList failures;  // console lines
};

// Holds one or the other: the regions when reading succeeded, the console line when it did not.
struct StaticLayers::AdminLoad {
    std::optional<QList<AdminRegion>> regions;
    QString failure;
};

namespace {

void readLand(const QString& dir, QList<geo_utils::Polygon>& polygons, QStringList& names) {
    const Json json = readAsset(dir, QStringLiteral("Resource/SEKAI.geo.json"));
    for (const Json& feature : geo_utils::featuresOf(json)) {
        const Json* geometry = geometryOf(feature);
        if (geometry == nullptr) {
            continue;
        }
        // The Chinese name is preferred, and the plain one stands in when it is missing, null or
        // empty.
        QString name = property(feature, "name_zh");
        if (name.isEmpty()) {
            name = property(feature, "name");
        }
        // A feature of several polygons is flattened. With three of them its name is added three
        // times, which keeps both lists the same length.
        for (geo_utils::Polygon& polygon : polygonsOf(*geometry)) {
            if (!polygon.isEmpty()) {
                polygons.append(std::move(polygon));
                names.append(name);
            }
        }
    }
}

// Keeps the lines of one feature together as one entry. Features without a geometry or without
// lines are skipped before either list grows, so lines[i] and names[i] stay a pair.
void readLines(const QString& dir, const QString& relative, QList<Lines>& lines,
               QStringList& names) {
    const Json json = readAsset(dir, relative);
    for (const Json& feature : geo_utils::featuresOf(json)) {
        const Json* geometry = geometryOf(feature);
        if (geometry == nullptr) {
            continue;
        }
        Lines featureLines = linesOf(*geometry);
        if (featureLines.isEmpty()) {
            continue;
        }
        lines.append(std::move(featureLines));
        names.append(property(feature, "name"));
    }
}

// Reads coast segments and merges features with the same key into one segment, in the order the
// keys first appear. The two segment files name their English property differently, so the caller
// passes it in.
QList<TsunamiSegment> readSegments(const QString& dir, const QString& relative,
                                   const char* englishProperty) {
    const Json json = readAsset(dir, relative);
    QList<TsunamiSegment> segments;
    // Maps a key to an index in segments and not to a pointer, because appending may move the
    // list's elements.
    QHash<QString, qsizetype> byKey;
    for (const Json& feature : geo_utils::featuresOf(json)) {
        const Json* geometry = geometryOf(feature);
        if (geometry == nullptr) {
            continue;
        }
        Lines lines = linesOf(*geometry);
        if (lines.isEmpty()) {
            continue;
        }
        TsunamiSegment segment{property(feature, "code"),
                               property(feature, "name"),
                               property(feature, englishProperty),
                               {}};
        const QString key = segment.key();
        // If keys arrive as A, B, A, the third feature adds its lines to segment 0 and the list
        // stays at two entries.
        if (const auto found = byKey.constFind(key); found != byKey.constEnd()) {
            segments[*found].lines.append(lines);
            continue;
        }
        segment.lines = std::move(lines);
        // The size is read before the append, so it is the index the new segment is about to get.
        byKey.insert(key, segments.size());
        segments.append(std::move(segment));
    }
    return segments;
}

// A table without "aliases" is a valid empty one, while a wrong type at the top or for "aliases"
// throws and counts as a failed load. A single bad entry costs only that entry.
QHash<QString, LatLng> readTideStations(const QString& dir) {
    const Json json = readAsset(dir, QStringLiteral("Resource/jma_tide_stations.json"));
    if (!json.is_object()) {
        throw std::runtime_error("the tide-station table is not an object");
    }
    QHash<QString, LatLng> stations;
    const auto aliases = json.find("aliases");
    if (aliases == json.end()) {
        return stations;
    }
    if (!aliases->is_object()) {
        throw std::runtime_error("\"aliases\" is not an object");
    }
    for (const auto& [name, entry] : aliases->items()) {
        if (!entry.is_object()) {
            continue;
        }
        const auto latitude = entry.find("latitude");
        const auto longitude = entry.find("longitude");
        // Coordinates must be JSON numbers; a latitude written as text, such as "35.1", skips the
        // station instead of throwing in get<double>().
        if (latitude == entry.end() || longitude == entry.end() || !latitude->is_number() ||
            !longitude->is_number()) {
            continue;
        }
        stations.insert(QString::fromStdString(name),
                        LatLng{latitude->get<double>(), longitude->get<double>()});
    }
    return stations;
}

// The land and everything else are read on two workers side by side: each half is a few
// megabytes of JSON and the land's simplification for every zoom, and the map waits for both.
StaticLayers::MainLoad readLandHalf(const QString& dir) {
    StaticLayers::MainLoad load;
    try {
        readLand(dir, load.landPolygons, load.landNames);
    } catch (const std::exception& error) {
        load.failures.append(failureLine("land load failed: ", error));
    }
    // With no land nothing is prepared, which matches landForZoom(): it returns an empty list
    // before it looks at the cache.
    if (!load.landPolygons.isEmpty()) {
        for (int zoom = kFirstPreparedZoom; zoom <= kLastPreparedZoom; ++zoom) {
            load.land.insert(zoom, landDescriptors(load.landPolygons, load.landNames, zoom));
        }
    }
    return load;
}

// Every file has its own try block, so one that is missing or malformed adds a line to the
// failures and the remaining files are still read.
StaticLayers::MainLoad readLinesHalf(const QString& dir) {
    StaticLayers::MainLoad load;
    try {
        readLines(dir, QStringLiteral("Resource/cn.fault.modified.geo.json"), load.faultLines,
                  load.faultNames);
    } catch (const std::exception& error) {
        load.failures.append(failureLine("faults load failed: ", error));
    }
    try {
        readLines(dir, QStringLiteral("Resource/plate_boundaries.geo.json"), load.boundaryLines,
                  load.boundaryNames);
    } catch (const std::exception& error) {
        load.failures.append(failureLine("plate boundaries load failed: ", error));
    }
    try {
        // The assignment happens only after readSegments() has returned, so an exception leaves
        // the optional without a value.
        load.chineseSegments =
            readSegments(dir, QStringLiteral("Resource/tsunami_area_cn.geojson"), "name_en");
    } catch (const std::exception& error) {
        load.failures.append(failureLine("Chinese tsunami segments load failed: ", error));
    }
    try {
        load.japaneseSegments =
            readSegments(dir, QStringLiteral("Resource/jp.tsunami.geo.json"), "enName");
    } catch (const std::exception& error) {
        load.failures.append(failureLine("Japanese tsunami segments load failed: ", error));
    }
    try {
        load.tideStations = readTideStations(dir);
    } catch (const std::exception& error) {
        load.failures.append(failureLine("JMA tide stations load failed: ", error));
    }
    // Runs after all files are read. Faults and boundaries are tested separately, as either file
    // may have failed alone.
    for (int zoom = kFirstPreparedZoom; zoom <= kLastPreparedZoom; ++zoom) {
        if (!load.faultLines.isEmpty()) {
            load.faults.insert(zoom, lineDescriptors(load.faultLines, load.faultNames, zoom,
                                                     kFaultColor, kFaultWidth));
        }
        if (!load.boundaryLines.isEmpty()) {
            load.boundaries.insert(zoom, lineDescriptors(load.boundaryLines, load.boundaryNames,
                                                         zoom, kBoundaryColor, kBoundaryWidth));
        }
    }
    return load;
}

// The two halves as one load, the land's failures first.
StaticLayers::MainLoad joinHalves(StaticLayers::MainLoad land, StaticLayers::MainLoad lines) {
    // Starts from the lines half and moves in what readLandHalf() fills. A field newly filled by
    // that half has to be moved here as well, or it is lost without a message.
    StaticLayers::MainLoad load = std::move(lines);
    load.landPolygons = std::move(land.landPolygons);
    load.landNames = std::move(land.landNames);
    load.land = std::move(land.land);
    load.failures = land.failures + load.failures;
    return load;
}

// Makes one region per polygon, so a feature of several polygons gives several regions with the
// same id and name; an id is therefore not unique in the list.
QList<AdminRegion> readAdminRegions(const QString& dir) {
    Json json;
    try {
        json = readAsset(dir, QStringLiteral("Resource/eew_admin_regions.geojson"));
    } catch (const std::exception&) {
        // The older file name of the same data.
        json = readAsset(dir, QStringLiteral("Resource/neweewgeo.json"));
    }
    QList<AdminRegion> regions;
    for (const Json& feature : geo_utils::featuresOf(json)) {
        const QString name = property(feature, "name");
        const Json* geometry = geometryOf(feature);
        if (name.isEmpty() || geometry == nullptr) {
            continue;
        }
        // The id is the first of regionId, code and name that is not empty. The name has been
        // checked above, so an id is never empty.
        QString id = property(feature, "regionId");
        if (id.isEmpty()) {
            id = property(feature, "code");
        }
        if (id.isEmpty()) {
            id = name;
        }
        for (geo_utils::Polygon& polygon : polygonsOf(*geometry)) {
            if (polygon.isEmpty() || polygon.front().size() < 3) {
                continue;
            }
            // The two searches over the outline give its bounding box; holes lie inside it and
            // need no look. An empty ring would leave end iterators to dereference, which the size
            // check above rules out.
            const auto [south, north] = std::minmax_element(
                polygon.front().cbegin(), polygon.front().cend(),
                [](const LatLng& a, const LatLng& b) { return a.latitude < b.latitude; });
            const auto [west, east] = std::minmax_element(
                polygon.front().cbegin(), polygon.front().cend(),
                [](const LatLng& a, const LatLng& b) { return a.longitude < b.longitude; });
            const LatLng southWest{south->latitude, west->longitude};
            const LatLng northEast{north->latitude, east->longitude};
            AdminRegion region;
            region.id = id;
            region.name = name;
            // The centre is the middle of the box, not of the area: a box from 30 to 32 north and
            // 100 to 104 east has its centre at 31, 102. The radius is half the distance between
            // the south-west and north-east corners.
            region.center = LatLng{(southWest.latitude + northEast.latitude) / 2,
                                   (southWest.longitude + northEast.longitude) / 2};
            region.radiusKm = double(wgs84_geodesic::distanceKm(southWest, northEast)) / 2;
            // The rings are moved out last because south, north, west and east are iterators into
            // this polygon.
            region.rings = std::move(polygon);
            regions.append(std::move(region));
        }
    }
    return regions;
}

// Turns an exception into text, so the worker hands back a normal result and the failure is logged
// where the result is taken over.
StaticLayers::AdminLoad readAdmin(const QString& dir) {
    StaticLayers::AdminLoad load;
    try {
        load.regions = readAdminRegions(dir);
    } catch (const std::exception& error) {
        load.failure = failureLine("admin regions load failed: ", error);
    }
    return load;
}

}  // namespace

StaticLayers& StaticLayers::instance() {
    // Never destroyed: listeners and pending loads may outlive any exit order.
    static StaticLayers* layers = new StaticLayers(asset_paths::assetsDir());
    return *layers;
}

StaticLayers::StaticLayers(QString assetsDir, QObject* parent)
    : QObject(parent), m_assetsDir(std::move(assetsDir)) {}

StaticLayers::~StaticLayers() = default;

// The stored future marks the load as started. Later calls return it and start no second pair of
// workers, even after a load with failures, so a file that could not be read is not tried again by
// this object.
QFuture<void> StaticLayers::ensureLoaded() {
    if (!m_mainLoad) {
        m_mainPromise = std::make_shared<QPromise<void>>();
        const std::shared_ptr<QPromise<void>> promise = m_mainPromise;
        promise->start();
        m_mainLoad = promise->future();
        // Shared by the two callbacks below, which keep it alive until both have run. It has no
        // lock and relies on the callbacks not running at the same time.
        struct Halves {
            std::optional<MainLoad> land;
            std::optional<MainLoad> lines;
        };
        const auto halves = std::make_shared<Halves>();
        // Called after each half. The first call finds the other optional empty and does nothing;
        // the second joins the halves, in whichever order they arrived.
        const auto takeWhenWhole = [this, promise, halves] {
            if (halves->land && halves->lines) {
                // takeMainLoad() emits changed() before the promise finishes. A listener therefore
                // sees loaded() as true and the data in place while the future is still
                // unfinished, and code waiting on the future finds the data stored.
                takeMainLoad(joinHalves(std::move(*halves->land), std::move(*halves->lines)));
                promise->finish();
            }
        };
        worker::deliver(worker::run([dir = m_assetsDir] { return readLandHalf(dir); }), this,
                        [halves, takeWhenWhole](worker::Outcome<MainLoad> land) {
                            halves->land = land.take();
                            takeWhenWhole();
                        });
        worker::deliver(worker::run([dir = m_assetsDir] { return readLinesHalf(dir); }), this,
                        [halves, takeWhenWhole](worker::Outcome<MainLoad> lines) {
                            halves->lines = lines.take();
                            takeWhenWhole();
                        });
    }
    return *m_mainLoad;
}

// Works like ensureLoaded() with a single worker. The future finishes after a failure too, so a
// finished future does not prove that there are regions.
QFuture<void> StaticLayers::ensureAdminLoaded() {
    if (!m_adminLoad) {
        m_adminPromise = std::make_shared<QPromise<void>>();
        const std::shared_ptr<QPromise<void>> promise = m_adminPromise;
        promise->start();
        m_adminLoad = promise->future();
        worker::deliver(worker::run([dir = m_assetsDir] { return readAdmin(dir); }), this,
                        [this, promise](worker::Outcome<AdminLoad> load) {
                            const bool succeeded = takeAdminLoad(load.take());
                            // Here the promise finishes before changed() is emitted, the reverse
                            // of the main load. The regions are stored by then, so both kinds of
                            // waiters find them.
                            promise->finish();
                            if (succeeded) {
                                Q_EMIT changed();
                            }
                        });
    }
    return *m_adminLoad;
}

// Stores the joined load. Failures are logged first, and the data from the files that could be
// read is taken over all the same.
void StaticLayers::takeMainLoad(const MainLoad& load) {
    for (const QString& line : load.failures) {
        qCWarning(lcStaticLayers).noquote() << line;
    }
    m_landPolygons = load.landPolygons;
    m_landNames = load.landNames;
    m_faultLines = load.faultLines;
    m_faultNames = load.faultNames;
    m_boundaryLines = load.boundaryLines;
    m_boundaryNames = load.boundaryNames;
    if (load.chineseSegments) {
        m_chineseSegments = *load.chineseSegments;
    }
    if (load.japaneseSegments) {
        m_japaneseSegments = *load.japaneseSegments;
    }
    if (load.tideStations) {
        m_tideStations = *load.tideStations;
    }
    // Replaces the caches whole, so they always belong to the polygons and lines stored just
    // above.
    m_landCache = load.land;
    m_faultCache = load.faults;
    m_boundaryCache = load.boundaries;
    // Set after all members are filled and before the signal, because listeners such as
    // StaticBaseLayers test loaded() and read the lists straight away.
    m_loaded = true;
    Q_EMIT changed();
}

// Returns whether regions were stored, which decides if changed() is emitted. On failure the
// earlier list is kept.
bool StaticLayers::takeAdminLoad(const AdminLoad& load) {
    if (!load.regions) {
        qCWarning(lcStaticLayers).noquote() << load.failure;
        return false;
    }
    m_adminRegions = *load.regions;
    return true;
}

// Repeated calls for a zoom return lists that share one storage, and StaticBaseLayers relies on
// this to see that nothing changed. A zoom outside the prepared range, such as 12, is simplified
// on the calling thread the first time and then stays in the cache.
QList<MapPolygon> StaticLayers::landForZoom(int zoom) {
    if (m_landPolygons.isEmpty()) {
        return {};
    }
    auto cached = m_landCache.constFind(zoom);
    if (cached == m_landCache.constEnd()) {
        cached = m_landCache.insert(zoom, landDescriptors(m_landPolygons, m_landNames, zoom));
    }
    return *cached;
}

QList<MapPolyline> StaticLayers::faultsForZoom(int zoom) {
    if (m_faultLines.isEmpty()) {
        return {};
    }
    auto cached = m_faultCache.constFind(zoom);
    // A miss happens only for a zoom the worker did not prepare. The colour and width must match
    // those used in readLinesHalf(), or faults would change their look between zooms.
    if (cached == m_faultCache.constEnd()) {
        cached = m_faultCache.insert(
            zoom, lineDescriptors(m_faultLines, m_faultNames, zoom, kFaultColor, kFaultWidth));
    }
    return *cached;
}

// Same scheme as the faults, with the boundaries' own lines, names, colour and width.
QList<MapPolyline> StaticLayers::boundariesForZoom(int zoom) {
    if (m_boundaryLines.isEmpty()) {
        return {};
    }
    auto cached = m_boundaryCache.constFind(zoom);
    if (cached == m_boundaryCache.constEnd()) {
        cached =
            m_boundaryCache.insert(zoom, lineDescriptors(m_boundaryLines, m_boundaryNames, zoom,
                                                         kBoundaryColor, kBoundaryWidth));
    }
    return *cached;
}

}  // namespace varnek
