/*
 * Turns a source id and tile coordinates into the tile's HTTPS address. Weather ids are matched
 * against three patterns to get a template, which is then filled with the tile's numbers; the
 * street source builds a quadkey instead. Both ways wrap the column, so copies of the world share
 * addresses, and refuse rows off the map. The zoom has to be checked before the row or column
 * helpers are called, since both shift by it.
 */
#include "map/tiles/tile_sources.h"

#include <QRegularExpression>

namespace varnek::tile_sources {

namespace {

constexpr int kStreetMinZoom = 2;
constexpr int kStreetMaxZoom = 15;

// Rows do not wrap as columns do: at zoom 3 only 0 to 7 exist. A negative zoom would make the
// shift undefined, so callers test the zoom first in the same condition.
bool rowExists(TileCoordinates tile) {
    return tile.y >= 0 && tile.y < (1 << tile.z);
}

// x on the world copy 0..2^z-1.
qint64 wrappedColumn(TileCoordinates tile) {
    const qint64 columns = qint64(1) << tile.z;
    // The remainder takes the sign of x, hence the added columns and the second remainder. At zoom
    // 3, x = -1 gives -1, then 7, and stays 7; x = 9 gives 1, then 9, then 1.
    return ((qint64(tile.x) % columns) + columns) % columns;
}

QString satelliteBand(const QString& product) {
    if (product == QStringLiteral("infrared")) {
        return QStringLiteral("B13/TBB");
    }
    if (product == QStringLiteral("enhanced")) {
        return QStringLiteral("SND/ETC");
    }
    if (product == QStringLiteral("waterVapor")) {
        return QStringLiteral("B08/TBB");
    }
    // Reached for "visible", the one other product the satellite pattern lets through. A product
    // added to that pattern needs its own branch above, or it would get this band.
    return QStringLiteral("B03/ALBD");
}

// Anchored at both ends: "$" alone would also accept a trailing line feed.
QRegularExpression anchoredSourcePattern(const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}

}  // namespace

std::optional<WeatherTileTemplate> weatherTile(const TileHosts& hosts, const QString& sourceId) {
    static const QRegularExpression satellite =
        anchoredSourcePattern("wx-himawari-(infrared|enhanced|waterVapor|visible)-([0-9]{14})");
    static const QRegularExpression nowcast = anchoredSourcePattern("wx-nowcast-([0-9]{14})");
    // The ten digits must be present but are not captured; only the hexadecimal part goes into the
    // address.
    static const QRegularExpression radar =
        anchoredSourcePattern("wx-rainviewer-[0-9]{10}-([a-f0-9]{12,24})");

    if (const QRegularExpressionMatch match = satellite.match(sourceId); match.hasMatch()) {
        const QString time = match.captured(2);
        // One arg call fills all the places at once, so a percent sign inside a value is not taken
        // for another place marker. The braces stay for tileUpstream to fill.
        return WeatherTileTemplate{
            .urlTemplate =
                QStringLiteral("https://%1/bosai/himawari/data/satimg/%2/fd/%2/%3/{z}/{x}/{y}.jpg")
                    .arg(hosts.jma, time, satelliteBand(match.captured(1))),
            .maxZoom = 5,
        };
    }
    if (const QRegularExpressionMatch match = nowcast.match(sourceId); match.hasMatch()) {
        return WeatherTileTemplate{
            .urlTemplate =
                QStringLiteral(
                    "https://%1/bosai/jmatile/data/nowc/%2/none/%2/surf/hrpns/{z}/{x}/{y}.png")
                    .arg(hosts.jma, match.captured(1)),
            .maxZoom = 10,
        };
    }
    if (const QRegularExpressionMatch match = radar.match(sourceId); match.hasMatch()) {
        return WeatherTileTemplate{
            .urlTemplate = QStringLiteral("https://%1/v2/radar/%2/256/{z}/{x}/{y}/2/1_1.png")
                               .arg(hosts.radar, match.captured(1)),
            .maxZoom = 7,
        };
    }
    return std::nullopt;
}

std::optional<QString> streetTileUrl(const TileHosts& hosts, TileCoordinates tile) {
    if (hosts.street.isEmpty() || tile.z < kStreetMinZoom || tile.z > kStreetMaxZoom ||
        !rowExists(tile)) {
        return std::nullopt;
    }
    const qint64 column = wrappedColumn(tile);
    QString quadkey;
    // One digit per zoom level, from the highest bit down: the row bit counts 2 and the column bit
    // 1. Zoom 3, column 3 (011), row 5 (101) gives 2, 1, 3, so "213".
    for (int bit = tile.z - 1; bit >= 0; --bit) {
        const int digit = ((tile.y >> bit) & 1) * 2 + int((column >> bit) & 1);
        quadkey += QLatin1Char(char('0' + digit));
    }
    return QStringLiteral("https://%1/comp/ch/%2?mkt=zh-CN&ur=cn&it=G,RL&n=z&og=804&cstl=vbd")
        .arg(hosts.street, quadkey);
}

std::optional<QString> tileUpstream(const TileHosts& hosts, const QString& sourceId,
                                    TileCoordinates tile) {
    if (sourceId == QLatin1String(kStreetSource)) {
        return streetTileUrl(hosts, tile);
    }
    const std::optional<WeatherTileTemplate> weather = weatherTile(hosts, sourceId);
    // The order matters: the template is tested before its maxZoom is read, and the zoom before
    // rowExists shifts by it.
    if (!weather || tile.z < 0 || tile.z > weather->maxZoom || !rowExists(tile)) {
        return std::nullopt;
    }
    QString url = weather->urlTemplate;
    url.replace(QStringLiteral("{z}"), QString::number(tile.z));
    url.replace(QStringLiteral("{x}"), QString::number(wrappedColumn(tile)));
    url.replace(QStringLiteral("{y}"), QString::number(tile.y));
    return url;
}

}  // namespace varnek::tile_sources
