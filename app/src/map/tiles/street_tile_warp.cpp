#include "map/tiles/street_tile_warp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek::street_tile_warp {

namespace {

constexpr int kTilePixels = 256;
constexpr double kPi = std::numbers::pi;

// Latitude in degrees of a Web-Mercator world position 0..1 from the north.
double latitudeAt(double t) {
    return (2.0 * std::atan(std::exp((1.0 - 2.0 * t) * kPi)) - kPi / 2.0) * 180.0 / kPi;
}

// Premultiplied pixel of the composite at integer position, clamped at its edges.
QRgb clampedPixel(const QImage& image, int x, int y) {
    x = std::clamp(x, 0, image.width() - 1);
    y = std::clamp(y, 0, image.height() - 1);
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

QRgb bilinear(const QImage& image, double u, double v) {
    const double x = u - 0.5;
    const double y = v - 0.5;
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const QRgb p00 = clampedPixel(image, x0, y0);
    const QRgb p10 = clampedPixel(image, x0 + 1, y0);
    const QRgb p01 = clampedPixel(image, x0, y0 + 1);
    const QRgb p11 = clampedPixel(image, x0 + 1, y0 + 1);
    const auto mix = [&](int shift) {
        const auto channel = [shift](QRgb pixel) { return double((pixel >> shift) & 0xFF); };
        const double top = channel(p00) * (1 - fx) + channel(p10) * fx;
        const double bottom = channel(p01) * (1 - fx) + channel(p11) * fx;
        return QRgb(std::clamp(int(std::lround(top * (1 - fy) + bottom * fy)), 0, 255)) << shift;
    };
    return mix(24) | mix(16) | mix(8) | mix(0);
}

}  // namespace

QPointF gcj02(double longitude, double latitude) {
    constexpr double a = 6378245.0;
    constexpr double ee = 0.006693421622965943;
    const double x = longitude - 105.0;
    const double y = latitude - 35.0;
    const double waveX =
        (20.0 * std::sin(6.0 * kPi * x) + 20.0 * std::sin(2.0 * kPi * x)) * 2.0 / 3.0;
    const double dLat =
        -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::abs(x)) +
        waveX + (20.0 * std::sin(kPi * y) + 40.0 * std::sin(kPi * y / 3.0)) * 2.0 / 3.0 +
        (160.0 * std::sin(kPi * y / 12.0) + 320.0 * std::sin(kPi * y / 30.0)) * 2.0 / 3.0;
    const double dLon =
        300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::abs(x)) + waveX +
        (20.0 * std::sin(kPi * x) + 40.0 * std::sin(kPi * x / 3.0)) * 2.0 / 3.0 +
        (150.0 * std::sin(kPi * x / 12.0) + 300.0 * std::sin(kPi * x / 30.0)) * 2.0 / 3.0;
    const double r = latitude * kPi / 180.0;
    const double m = 1.0 - ee * std::sin(r) * std::sin(r);
    return {longitude + dLon * 180.0 / ((a / std::sqrt(m)) * std::cos(r) * kPi),
            latitude + dLat * 180.0 / ((6335552.717000426 / (m * std::sqrt(m))) * kPi)};
}

TileBox boxOf(TileCoordinates tile) {
    const qint64 columns = qint64(1) << tile.z;
    const double world = double(kTilePixels) * double(columns);
    const double px0 = double(((tile.x % columns) + columns) % columns) * kTilePixels;
    const double py0 = double(tile.y) * kTilePixels;
    return TileBox{.west = px0 / world * 360.0 - 180.0,
                   .east = (px0 + kTilePixels) / world * 360.0 - 180.0,
                   .south = latitudeAt((py0 + kTilePixels) / world),
                   .north = latitudeAt(py0 / world)};
}

bool inCoarseBox(const TileBox& box) {
    return !(box.west > 135.2 || box.east < 73.4 || box.south > 53.6 || box.north < 17.9);
}

std::optional<StreetTileMesh> meshFor(TileCoordinates tile,
                                      const std::vector<const CoverageRing*>& rings) {
    const qint64 columns = qint64(1) << tile.z;
    const double world = double(kTilePixels) * double(columns);
    const double px0 = double(((tile.x % columns) + columns) % columns) * kTilePixels;
    const double py0 = double(tile.y) * kTilePixels;
    StreetTileMesh mesh;
    bool shifted = false;
    for (int row = 0; row < StreetTileMesh::kSide; ++row) {
        for (int column = 0; column < StreetTileMesh::kSide; ++column) {
            const double x = px0 + StreetTileMesh::kStep * column;
            const double y = py0 + StreetTileMesh::kStep * row;
            const double longitude = x / world * 360.0 - 180.0;
            const double latitude = latitudeAt(y / world);
            QPointF source(x, y);
            if (std::ranges::any_of(rings, [&](const CoverageRing* ring) {
                    return ring->contains(longitude, latitude);
                })) {
                const QPointF moved = gcj02(longitude, latitude);
                const double sine = std::sin(moved.y() * kPi / 180.0);
                source =
                    QPointF((moved.x() + 180.0) / 360.0 * world,
                            (0.5 - std::log((1.0 + sine) / (1.0 - sine)) / (4.0 * kPi)) * world);
                shifted = true;
            }
            mesh.source[std::size_t(row * StreetTileMesh::kSide + column)] = source;
        }
    }
    if (!shifted) {
        return std::nullopt;
    }
    const auto [left, right] = std::ranges::minmax(mesh.source, {}, &QPointF::x);
    const auto [top, bottom] = std::ranges::minmax(mesh.source, {}, &QPointF::y);
    mesh.firstTile = QPoint(int((left.x() - 1) / kTilePixels), int((top.y() - 1) / kTilePixels));
    mesh.lastTile = QPoint(int((right.x() + 1) / kTilePixels), int((bottom.y() + 1) / kTilePixels));
    return mesh;
}

QImage warp(const StreetTileMesh& mesh, const std::vector<std::optional<QImage>>& serviceTiles) {
    const int columns = mesh.lastTile.x() - mesh.firstTile.x() + 1;
    const int rows = mesh.lastTile.y() - mesh.firstTile.y() + 1;
    QImage composite(columns * kTilePixels, rows * kTilePixels,
                     QImage::Format_ARGB32_Premultiplied);
    composite.fill(Qt::transparent);
    {
        QPainter painter(&composite);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const std::optional<QImage>& tile =
                    serviceTiles[std::size_t(row * columns + column)];
                if (tile) {
                    painter.drawImage(
                        QRect(column * kTilePixels, row * kTilePixels, kTilePixels, kTilePixels),
                        *tile);
                }
            }
        }
    }
    const QPointF origin(mesh.firstTile.x() * kTilePixels, mesh.firstTile.y() * kTilePixels);
    QImage output(kTilePixels, kTilePixels, QImage::Format_ARGB32_Premultiplied);
    for (int py = 0; py < kTilePixels; ++py) {
        auto* line = reinterpret_cast<QRgb*>(output.scanLine(py));
        const double y = py + 0.5;
        const int row = std::min(int(y) / StreetTileMesh::kStep, StreetTileMesh::kSide - 2);
        const double fy = (y - row * StreetTileMesh::kStep) / StreetTileMesh::kStep;
        for (int px = 0; px < kTilePixels; ++px) {
            const double x = px + 0.5;
            const int column = std::min(int(x) / StreetTileMesh::kStep, StreetTileMesh::kSide - 2);
            const double fx = (x - column * StreetTileMesh::kStep) / StreetTileMesh::kStep;
            const std::size_t k = std::size_t(row * StreetTileMesh::kSide + column);
            const QPointF& topLeft = mesh.source[k];
            const QPointF& topRight = mesh.source[k + 1];
            const QPointF& bottomLeft = mesh.source[k + StreetTileMesh::kSide];
            const QPointF& bottomRight = mesh.source[k + StreetTileMesh::kSide + 1];
            // Triangles (k, k+1, k+9) and (k+1, k+10, k+9): each one's affine map.
            const QPointF source =
                fx + fy <= 1.0 ? topLeft + fx * (topRight - topLeft) + fy * (bottomLeft - topLeft)
                               : bottomRight + (1.0 - fx) * (bottomLeft - bottomRight) +
                                     (1.0 - fy) * (topRight - bottomRight);
            line[px] = bilinear(composite, source.x() - origin.x(), source.y() - origin.y());
        }
    }
    return output;
}

}  // namespace varnek::street_tile_warp
