#include "ui/jma_shindo/jma_shindo_map_stations.h"

#include <algorithm>
#include <cmath>

#include "products/jma/jma_shindo_codes.h"

namespace varnek::jma_shindo_map {

namespace {

constexpr QStringView kSurveyMark = u"KOBE";
constexpr double kFitMarginShare = 0.08;
constexpr double kMinFitMargin = 0.05;
constexpr double kMaxFitMargin = 2.0;

}  // namespace

bool isSurveyPoint(const JmaShindoStation& station) {
    return station.mark == kSurveyMark;
}

int autoLevel(const JmaShindoDetail& detail) {
    const JmaShindoCharCounts counts = detail.countByChar();
    const int levels = int(kJmaShindoCodes.size());
    for (int level = 0; level < levels; ++level) {
        qint64 atOrAbove = 0;
        for (int i = level; i < levels; ++i) {
            atOrAbove += counts.at(i).second;
        }
        if (atOrAbove <= kAutoLevelStations) {
            return level;
        }
    }
    return levels - 1;
}

QList<JmaShindoStation> visibleStations(const JmaShindoDetail& detail, int level) {
    QList<std::pair<qsizetype, const JmaShindoStation*>> drawn;
    for (const JmaShindoStation& station : detail.stations) {
        const std::optional<qsizetype> rank = jmaShindoRank(station.shindoChar);
        if (!isSurveyPoint(station) && rank && *rank >= level) {
            drawn.append({*rank, &station});
        }
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->zIndex < b.second->zIndex;
    });
    const qsizetype skipped = std::max<qsizetype>(0, drawn.size() - kMaxDrawnStations);
    QList<JmaShindoStation> stations;
    stations.reserve(drawn.size() - skipped);
    for (qsizetype i = skipped; i < drawn.size(); ++i) {
        stations.append(*drawn.at(i).second);
    }
    return stations;
}

std::optional<JmaShindoBounds> fitBox(const JmaShindoDetail& detail, int level) {
    const std::optional<JmaShindoBounds> bounds = detail.bounds();
    if (!bounds) {
        return std::nullopt;
    }
    const QList<JmaShindoStation> drawn = visibleStations(detail, level);
    JmaShindoBounds box = *bounds;
    if (!drawn.isEmpty()) {
        box = {90.0, 180.0, -90.0, -180.0};
        const auto widen = [&box](double latitude, double longitude) {
            if (std::isnan(latitude) || std::isnan(longitude)) {
                box.south = std::nan("");
                return;
            }
            box.south = std::min(box.south, latitude);
            box.north = std::max(box.north, latitude);
            box.west = std::min(box.west, longitude);
            box.east = std::max(box.east, longitude);
        };
        for (const JmaShindoStation& station : drawn) {
            widen(station.latitude, station.longitude);
        }
        for (const JmaShindoEvent& hypocenter : detail.hypocenters) {
            if (hypocenter.latitude && hypocenter.longitude) {
                widen(*hypocenter.latitude, *hypocenter.longitude);
            }
        }
    }
    // NaN bounds compare false both ways and count as inverted.
    if (!(box.north >= box.south) || !(box.east >= box.west)) {
        return std::nullopt;
    }
    return box;
}

double fitMargin(double extent) {
    return std::clamp(kFitMarginShare * extent, kMinFitMargin, kMaxFitMargin);
}

}  // namespace varnek::jma_shindo_map
