/*
 * Reads a table of named polygon regions from JSON, finds the region holding a point and gives its
 * name. ensureLoaded has to run before lookups, because find returns nothing while the table is
 * empty. A lookup narrows the polygons through the grid, then tests the real outlines. Names are
 * either the fixed ones from the table or, for a set of region ids, texts composed by the
 * gazetteer and cached by rounded position and language.
 */
#include "geo_names/epicenter_regions.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

#include "config/asset_paths.h"
#include "geo_names/gazetteer_data.h"
#include "geo_names/geo_names_log.h"
#include "geo_names/overseas_gazetteer.h"
#include "io/json/json_text.h"
#include "l10n/app_locale.h"
#include "texts/localized_text.h"

namespace varnek {

namespace {

// Regions whose names are composed from the position instead of being fixed.
bool isOverseas(qint64 id) {
    // Besides the listed ids, 932 to 979 count with both ends included, so 930 and 932 are
    // overseas while 931 is not.
    switch (id) {
        case 900:
        case 901:
        case 905:
        case 907:
        case 908:
        case 909:
        case 922:
        case 930:
            return true;
        default:
            return id >= 932 && id <= 979;
    }
}

// A nudge that catches points lying on or just beside a shared edge.
constexpr double kEdgeNudgeDegrees = 1e-7;

// A fraction is cut towards zero, so 12.9 becomes 12. The limit lies just under 2^53, where a
// double still holds every whole number exactly, and keeps the cast to qint64 within range.
qint64 regionId(const nlohmann::json& value) {
    if (!value.is_number()) {
        throw std::invalid_argument("region id is not a number");
    }
    const double id = std::trunc(value.get<double>());
    if (!std::isfinite(id) || std::abs(id) > 9.0e15) {
        throw std::invalid_argument("region id out of range");
    }
    return static_cast<qint64>(id);
}

// An absent name gives an empty text rather than an error, so a region may lack some languages.
QString textMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? QString() : json_text::toText(*found);
}

// Any malformed part throws, which makes loadFromJson give up the whole document. "p" may be
// missing: such a region is found by id but not by position.
EpicenterRegion regionFromJson(const nlohmann::json& object) {
    if (!object.is_object()) {
        throw std::invalid_argument("region is not an object");
    }
    EpicenterRegion region;
    if (const auto polygons = object.find("p"); polygons != object.end()) {
        if (!polygons->is_array()) {
            throw std::invalid_argument("region polygons are not an array");
        }
        region.polygons.reserve(polygons->size());
        for (const nlohmann::json& polygon : *polygons) {
            region.polygons.push_back(GeoPolygon::fromJson(polygon));
        }
    }
    const auto id = object.find("id");
    if (id == object.end()) {
        throw std::invalid_argument("region without id");
    }
    region.id = regionId(*id);
    region.ja = textMember(object, "ja");
    region.zh = textMember(object, "zh");
    region.en = textMember(object, "en");
    region.ko = textMember(object, "ko");
    return region;
}

// Failure to open is thrown with Qt's own error text, which ensureLoaded catches and logs.
QByteArray readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return file.readAll();
}

}  // namespace

// The names go in as zh, en, ja, ko, which is not the order of the fields. All four share a type,
// so a swap would compile unnoticed.
const QString& EpicenterRegion::nameFor(const QString& lang) const {
    return inLanguage(textLanguageOf(lang), zh, en, ja, ko);
}

EpicenterRegions::EpicenterRegions(QString assetPath, OverseasGazetteer& gazetteer)
    : m_assetPath(std::move(assetPath)), m_gazetteer(gazetteer) {}

EpicenterRegions& EpicenterRegions::instance() {
    static EpicenterRegions regions(
        asset_paths::assetPath(QStringLiteral("data/epicenter_regions.json")),
        OverseasGazetteer::instance());
    return regions;
}

// The table is read and parsed on the calling thread before this returns; the future only tracks
// the gazetteer. It can therefore complete although the table failed, which isLoaded tells apart.
QFuture<void> EpicenterRegions::ensureLoaded() {
    if (m_load) {
        return *m_load;
    }
    bool loaded = false;
    try {
        loadFromJson(readAsset(m_assetPath));
        loaded = true;
    } catch (const std::exception& error) {
        qCWarning(lcGeoNames).noquote() << "epicenter regions load failed:" << error.what();
    }
    // A failed table is not kept as the load, so the next call reads it again.
    QFuture<void> load = m_gazetteer.ensureLoaded();
    // Once the table is in, later calls get this same future, whatever became of the gazetteer.
    if (loaded) {
        m_load = load;
    }
    return load;
}

// Everything is built in local containers first, so an exception on the way leaves the members as
// they were.
void EpicenterRegions::loadFromJson(const QByteArray& text) {
    const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end());
    if (!document.is_object()) {
        throw std::invalid_argument("epicenter regions: top level is not an object");
    }
    const auto list = document.find("regions");
    if (list == document.end() || !list->is_array()) {
        throw std::invalid_argument("epicenter regions: regions is not an array");
    }
    std::vector<std::shared_ptr<const EpicenterRegion>> regions;
    regions.reserve(list->size());
    for (const nlohmann::json& object : *list) {
        regions.push_back(std::make_shared<const EpicenterRegion>(regionFromJson(object)));
    }
    // With a repeated id the last region wins here, while the earlier one can still be found by
    // position.
    QHash<qint64, std::shared_ptr<const EpicenterRegion>> byId;
    for (const auto& region : regions) {
        byId.insert(region->id, region);
    }
    std::vector<RegionPolygon> polygons;
    std::vector<const GeoPolygon*> boxes;
    // Both lists are filled in step, so an index from the grid is also an index into m_polygons.
    // The polygon pointers lead into regions owned by shared pointers, so they stay valid when the
    // vector is moved into m_regions.
    for (std::size_t region = 0; region < regions.size(); ++region) {
        for (const GeoPolygon& polygon : regions[region]->polygons) {
            polygons.push_back({region, &polygon});
            boxes.push_back(&polygon);
        }
    }
    m_grid = PolygonGrid(boxes);
    m_polygons = std::move(polygons);
    m_regions = std::move(regions);
    m_byId = std::move(byId);
}

std::shared_ptr<const EpicenterRegion> EpicenterRegions::find(std::optional<double> lat,
                                                              std::optional<double> lon) const {
    if (m_regions.empty() || !lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
        return nullptr;
    }
    // Exactly 0, 0 is taken as a missing position, not as a point in the sea.
    if (*lat == 0.0 && *lon == 0.0) {
        return nullptr;
    }
    if (*lat < -90.0 || *lat > 90.0 || *lon < -360.0 || *lon > 360.0) {
        return nullptr;
    }
    // Regions drawn beyond 180 degrees east are tried before the plain longitude.
    const std::vector<double> lons =
        *lon >= 0.0 ? std::vector<double>{*lon} : std::vector<double>{*lon + 360.0, *lon};
    if (auto region = firstContaining(*lat, lons)) {
        return region;
    }
    // The second attempt moves the point north and east together, by about a centimetre of
    // latitude, and tries the longitudes in the same order.
    std::vector<double> nudged;
    nudged.reserve(lons.size());
    for (const double candidate : lons) {
        nudged.push_back(candidate + kEdgeNudgeDegrees);
    }
    return firstContaining(*lat + kEdgeNudgeDegrees, nudged);
}

// Longitudes form the outer loop, so a hit at the first one beats a hit at the second. The grid
// and contains take longitude before latitude, the reverse of this signature.
std::shared_ptr<const EpicenterRegion> EpicenterRegions::firstContaining(
    double lat, const std::vector<double>& lons) const {
    for (const double lon : lons) {
        for (const int index : m_grid.candidates(lon, lat)) {
            const RegionPolygon& candidate = m_polygons[std::size_t(index)];
            if (candidate.polygon->contains(lon, lat)) {
                // The shared pointer keeps the region alive for the caller even if loadFromJson
                // replaces the table later.
                return m_regions[candidate.region];
            }
        }
    }
    return nullptr;
}

// An unknown id gives a null pointer too, the default value of the hash.
std::shared_ptr<const EpicenterRegion> EpicenterRegions::byId(std::optional<qint64> id) const {
    return id ? m_byId.value(*id) : nullptr;
}

QString EpicenterRegions::nameOf(const EpicenterRegion& region, const QString& lang, double lat,
                                 double lon) {
    const QString& fixedName = region.nameFor(lang);
    if (!isOverseas(region.id)) {
        return fixedName;
    }
    // Three decimals are steps of about 110 m in latitude, so 35.1231 and 35.1234 share one entry
    // and the first of them asked for sets the text.
    const QString key = QString::number(lat, 'f', 3) + QLatin1Char(',') +
                        QString::number(lon, 'f', 3) + QLatin1Char(',') + lang;
    if (const auto cached = m_nameCache.constFind(key); cached != m_nameCache.cend()) {
        return *cached;
    }
    const std::optional<QString> described = m_gazetteer.describe(lang, fixedName, lat, lon);
    // A missing description is not cached, so the next call asks the gazetteer again.
    if (!described) {
        return fixedName;
    }
    if (m_nameCache.size() > kNameCacheLimit) {
        m_nameCache.clear();
    }
    m_nameCache.insert(key, *described);
    return *described;
}

QString EpicenterRegions::label(std::optional<double> lat, std::optional<double> lon,
                                const QString& fallback) {
    const auto region = find(lat, lon);
    if (!region) {
        return fallback;
    }
    // Finding a region implies that both optionals hold a value, since find returns null when
    // either is empty.
    return nameOf(*region, canonicalLanguageCode(gCurrentAppLocale.languageCode), *lat, *lon);
}

}  // namespace varnek
