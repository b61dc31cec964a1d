#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

#include "geo_names/geo_polygon.h"
#include "geo_names/polygon_grid.h"

namespace varnek {

class OverseasGazetteer;

// One epicentre region: the union of its polygons, named in four languages.
struct EpicenterRegion {
    qint64 id = 0;
    QString ja;
    QString zh;
    QString en;
    QString ko;
    std::vector<GeoPolygon> polygons;

    // "ja", "en" and "ko" pick their names; every other code the Chinese one.
    const QString& nameFor(const QString& lang) const;
};

// The shipped table of epicentre regions: finds the region of a point and names
// it, composing the names of overseas regions from the exact position with the
// overseas gazetteer. UI thread only.
class EpicenterRegions {
public:
    // Composed names are kept until the cache would pass this many entries.
    static constexpr int kNameCacheLimit = 512;

    explicit EpicenterRegions(QString assetPath, OverseasGazetteer& gazetteer);
    EpicenterRegions(const EpicenterRegions&) = delete;
    EpicenterRegions& operator=(const EpicenterRegions&) = delete;

    // The process-wide table over "data/epicenter_regions.json" and the
    // process-wide gazetteer.
    static EpicenterRegions& instance();

    // Loads the table once (a failed load is tried again on the next call) and
    // completes when the gazetteer has loaded or failed as well.
    QFuture<void> ensureLoaded();

    // Replaces the regions with those of a {"regions": [...]} document, only
    // once every region has been built. Throws std::exception on bad input and
    // then keeps the regions it had.
    void loadFromJson(const QByteArray& text);

    std::shared_ptr<const EpicenterRegion> find(std::optional<double> lat,
                                                std::optional<double> lon) const;
    std::shared_ptr<const EpicenterRegion> byId(std::optional<qint64> id) const;

    // The region's name in lang; overseas regions get a description of the
    // position itself when the gazetteer has one.
    QString nameOf(const EpicenterRegion& region, const QString& lang, double lat, double lon);

    // The name of the region holding the point in the interface language, or
    // fallback when no region holds it.
    QString label(std::optional<double> lat, std::optional<double> lon, const QString& fallback);

    bool isLoaded() const { return !m_regions.empty(); }
    int cachedNameCount() const { return static_cast<int>(m_nameCache.size()); }

private:
    std::shared_ptr<const EpicenterRegion> firstContaining(double lat,
                                                           const std::vector<double>& lons) const;

    QString m_assetPath;
    OverseasGazetteer& m_gazetteer;
    std::vector<std::shared_ptr<const EpicenterRegion>> m_regions;
    // Every polygon of every region in the order lookups try them, and their grid.
    struct RegionPolygon {
        std::size_t region;  // in m_regions
        const GeoPolygon* polygon;
    };
    std::vector<RegionPolygon> m_polygons;
    PolygonGrid m_grid;
    QHash<qint64, std::shared_ptr<const EpicenterRegion>> m_byId;
    std::optional<QFuture<void>> m_load;
    QHash<QString, QString> m_nameCache;
};

}  // namespace varnek
