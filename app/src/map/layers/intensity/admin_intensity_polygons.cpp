/*
 * Converts regions and their forecast classes into styled polygons for one zoom level. Regions are
 * matched to classes by name, ranked by strength and capped in number before any geometry is
 * touched, so the simplification is spent only on regions that can be drawn. Simplified rings are
 * kept in the caller's cache, which is modified without locking, so two calls must not share a
 * cache at the same time. Colours and border widths depend on the class text alone and are looked
 * up anew on each call.
 */
#include "map/layers/intensity/admin_intensity_polygons.h"

#include <algorithm>
#include <cmath>

#include "map/map_style.h"
#include "map/static_layers.h"
#include "seismology/jma_intensity.h"
#include "theme/jma_palette.h"

namespace varnek::admin_intensity_polygons {

namespace {

constexpr QRgb kAdminUnknownClassColor = 0xFF1F1F1F;
constexpr double kAdminBorderPerRank = 0.17;
constexpr double kAdminBorderBase = 0.65;
constexpr double kAdminUntonedBorder = 0.5;
constexpr int kAdminStrongRank = 6;  // from class 5+ on the border stands out
constexpr double kAdminWeakBorderOpacity = 0.62;
constexpr double kAdminStrongBorderOpacity = 0.9;

geo_utils::Polygon simplifiedRings(const AdminRegion& region, double degrees) {
    geo_utils::Polygon rings;
    for (const geo_utils::Ring& ring : region.rings) {
        geo_utils::Ring simplified = geo_utils::simplifyLine(ring, degrees);
        // Fewer than 3 points enclose no area, so such a ring is dropped.
        if (simplified.size() >= 3) {
            rings.append(std::move(simplified));
        }
    }
    return rings;
}

}  // namespace

int zoomLevel(double zoom) {
    // NaN would pass through the clamp and make the cast to int undefined. Infinite zooms end up
    // at the lowest level too. Otherwise 2.4 gives 3, 7.5 gives 8 and 14 gives 10.
    if (!std::isfinite(zoom)) {
        return kMinZoomLevel;
    }
    return static_cast<int>(
        std::clamp(std::round(zoom), double(kMinZoomLevel), double(kMaxZoomLevel)));
}

double tolerance(int zoomLevel) {
    // Level 3 gives 360 / 2048 * 0.8, about 0.14 degrees, and level 10 about 0.0011, so the limits
    // only take effect outside the levels 3 to 10: level 2 would give 0.28 and is cut to 0.2.
    return std::clamp(360.0 / (std::pow(2.0, zoomLevel) * 256.0) * 0.8, 0.001, 0.2);
}

QColor fillFor(const QString& classText) {
    // The JMA colours come first, so a text found in both tables gets its JMA colour.
    if (const auto jma = MapStyle::jmaColors().constFind(classText);
        jma != MapStyle::jmaColors().constEnd()) {
        return *jma;
    }
    if (const auto level = MapStyle::intensityColors().constFind(classText);
        level != MapStyle::intensityColors().constEnd()) {
        return *level;
    }
    return QColor::fromRgba(kAdminUnknownClassColor);
}

double borderWidthFor(const QString& classText) {
    const JmaColorTone* tone = jma_palette::jmaToneForCode(classText);
    // Rank 1 gives 0.17 + 0.65 = 0.82 and rank 6 gives 1.67; a class without a tone gets the
    // thinner 0.5.
    return tone ? tone->rank * kAdminBorderPerRank + kAdminBorderBase : kAdminUntonedBorder;
}

QColor borderColorFor(const QString& classText) {
    const JmaColorTone* tone = jma_palette::jmaToneForCode(classText);
    if (tone == nullptr) {
        return QColor::fromRgba(kAdminUnknownClassColor);
    }
    QColor ink = tone->ink;
    ink.setAlphaF(tone->rank < kAdminStrongRank ? kAdminWeakBorderOpacity
                                                : kAdminStrongBorderOpacity);
    return ink;
}

QList<MapPolygon> polygonsFor(const QList<AdminRegion>& regions,
                              const QHash<QString, QString>& classByRegion, int zoomLevel,
                              RingCache& cache) {
    struct Candidate {
        qsizetype index;
        QString classText;
        double strength;
    };
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < regions.size(); ++i) {
        // The name is the only link between the two inputs: regions that share a name share a
        // class, and a name missing from the map is skipped.
        const auto found = classByRegion.constFind(regions[i].name);
        if (found == classByRegion.constEnd() || found->isEmpty() || *found == QLatin1String("0")) {
            continue;
        }
        candidates.push_back({i, *found, jma_intensity::parseShindoToNumber(*found)});
    }
    // Must run before the cut below, so that the weakest regions are the ones lost. Being stable,
    // it keeps equal classes in list order, so the same input always loses the same regions.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    if (qsizetype(candidates.size()) > kMaxPolygons) {
        candidates.resize(size_t(kMaxPolygons));
    }

    const double degrees = tolerance(zoomLevel);
    // The entry for the level is created on first use. Its keys are positions in the region list,
    // so a cache is valid only for a list with the same content and order.
    QHash<qsizetype, geo_utils::Polygon>& rings = cache[zoomLevel];
    QList<MapPolygon> polygons;
    polygons.reserve(qsizetype(candidates.size()));
    for (const Candidate& candidate : candidates) {
        auto cached = rings.constFind(candidate.index);
        if (cached == rings.constEnd()) {
            // The iterator is used only until the next insertion, which may move the entries of
            // the hash.
            cached =
                rings.insert(candidate.index, simplifiedRings(regions[candidate.index], degrees));
        }
        // Regions simplified away stay in the cache as empty, so they are not simplified again;
        // front() below also relies on at least one ring.
        if (cached->isEmpty()) {
            continue;
        }
        MapPolygon polygon;
        polygon.points = cached->front();
        polygon.holes = cached->mid(1);
        polygon.color = fillFor(candidate.classText);
        polygon.borderColor = borderColorFor(candidate.classText);
        polygon.borderStrokeWidth = borderWidthFor(candidate.classText);
        polygon.hitValue = regions[candidate.index].name;
        polygons.append(std::move(polygon));
    }
    return polygons;
}

}  // namespace varnek::admin_intensity_polygons
