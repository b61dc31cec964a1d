/*
 * Works out where the service drew the content of a street tile and resamples it into place.
 * meshFor() gives each point of a 9 x 9 grid a source position in world pixels, shifted by gcj02()
 * inside a ring and unchanged outside, and names the service tiles those sources need. warp()
 * takes these tiles in row-major order, joins them into one image and fills the output triangle by
 * triangle from it. The mesh ties the two steps together: its tile range fixes both the order of
 * the images and the origin of the joined image.
 */
#include "map/tiles/street_tile_warp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnek::street_tile_warp {

namespace {

// Side of the output tile and of each service tile's slot. The mesh must span it exactly: 8 cells
// of kStep 32 make 256.
constexpr int kTilePixels = 256;
constexpr double kPi = std::numbers::pi;

// Latitude in degrees of a Web-Mercator world position 0..1 from the north.
double latitudeAt(double t) {
    // Inverse of the projection in meshFor(): t = 0.5 gives latitude 0, and t = 0 gives about
    // 85.05, the northern edge of the map.
    return (2.0 * std::atan(std::exp((1.0 - 2.0 * t) * kPi)) - kPi / 2.0) * 180.0 / kPi;
}

// The service tiles drawn side by side from the mesh's first tile on, missing ones transparent.
QImage compositeOf(const StreetTileMesh& mesh,
                   const std::vector<std::optional<QImage>>& serviceTiles) {
    const int columns = mesh.lastTile.x() - mesh.firstTile.x() + 1;
    const int rows = mesh.lastTile.y() - mesh.firstTile.y() + 1;
    QImage composite(columns * kTilePixels, rows * kTilePixels,
                     QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so slots without a tile would show garbage without
    // this.
    composite.fill(Qt::transparent);
    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The list must hold columns * rows entries, row by row, with an empty one for each
            // missing tile.
            const std::optional<QImage>& tile = serviceTiles[std::size_t(row * columns + column)];
            if (tile) {
                // Drawing into a fixed rectangle scales an image of another size, such as 512 x
                // 512, to its slot.
                painter.drawImage(
                    QRect(column * kTilePixels, row * kTilePixels, kTilePixels, kTilePixels),
                    *tile);
            }
        }
    }
    return composite;
}

// Bilinear samples of a premultiplied image, clamped at its edges. Positions and
// weights are held to 1/4096 pixel, so every sum stays in 32 bits: a channel
// ends within 255 * 2 / 8192 of the exact value before it is rounded.
class BilinearSampler {
public:
    // Keeps only a raw pointer to the pixels: the image must outlive the sampler and stay
    // unchanged.
    explicit BilinearSampler(const QImage& image)
        : m_bits(image.constBits()),
          m_bytesPerLine(std::size_t(image.bytesPerLine())),
          m_lastX(image.width() - 1),
          m_lastY(image.height() - 1) {}

    // The pixel at (u, v) in image pixels, pixel centres at half-integers.
    QRgb at(double u, double v) const {
        // Clamping the position to the outer pixel centres gives what clamping each tap would.
        const double x = std::clamp(u - 0.5, 0.0, double(m_lastX));
        const double y = std::clamp(v - 0.5, 0.0, double(m_lastY));
        // Fixed point with 12 fraction bits: x = 10.25 becomes 41984, which splits into pixel 10
        // and weight 1024 of 4096. The clamp above keeps the value from being negative, which the
        // unsigned type could not hold.
        const auto fixedX = std::uint32_t(x * kOne + 0.5);
        const auto fixedY = std::uint32_t(y * kOne + 0.5);
        const int x0 = int(fixedX >> kFractionBits);
        const int y0 = int(fixedY >> kFractionBits);
        const std::uint32_t wx = fixedX & (kOne - 1);
        const std::uint32_t wy = fixedY & (kOne - 1);
        // In the last column x0 + 1 would lie outside the image. The weight is zero there, but the
        // pixel is still read.
        const int x1 = std::min(x0 + 1, m_lastX);
        const QRgb* top = line(y0);
        const QRgb* bottom = line(std::min(y0 + 1, m_lastY));
        const QRgb p00 = top[x0];
        const QRgb p10 = top[x1];
        const QRgb p01 = bottom[x0];
        const QRgb p11 = bottom[x1];
        const auto mix = [&](int shift) {
            const auto channel = [shift](QRgb pixel) { return (pixel >> shift) & 0xFFu; };
            const std::uint32_t upper = channel(p00) * (kOne - wx) + channel(p10) * wx;
            const std::uint32_t lower = channel(p01) * (kOne - wx) + channel(p11) * wx;
            // The four weights add up to 4096 * 4096, so the largest sum is 255 * 2^24 =
            // 4278190080. With kHalfSquare added for rounding it still fits below 2^32; more
            // fraction bits would overflow.
            const std::uint32_t sum = upper * (kOne - wy) + lower * wy;
            return ((sum + kHalfSquare) >> (2 * kFractionBits)) << shift;
        };
        return mix(24) | mix(16) | mix(8) | mix(0);
    }

private:
    static constexpr int kFractionBits = 12;
    static constexpr std::uint32_t kOne = 1u << kFractionBits;
    static constexpr std::uint32_t kHalfSquare = 1u << (2 * kFractionBits - 1);

    // Goes by the image's stride, as rows may be padded beyond their pixels.
    const QRgb* line(int y) const {
        return reinterpret_cast<const QRgb*>(m_bits + std::size_t(y) * m_bytesPerLine);
    }

    const uchar* m_bits;
    std::size_t m_bytesPerLine;
    int m_lastX;
    int m_lastY;
};

// Samples `count` output pixels whose source starts at `first` and moves by `step` per pixel.
void sampleSpan(const BilinearSampler& sampler, QRgb* out, int count, QPointF first,
                QPointF step) {
    // Each position is computed from the start rather than added up, so rounding errors do not
    // grow along the span.
    for (int i = 0; i < count; ++i) {
        out[i] = sampler.at(first.x() + i * step.x(), first.y() + i * step.y());
    }
}

}  // namespace

// dLon and dLat are lengths in the unit of a, turned into degrees by the length of a degree at
// this latitude. At (105, 35) every wave term is zero, leaving dLon = 300 and dLat = -100, so the
// result is about (105.0033, 34.9991). The constant 6335552.717000426 equals a * (1 - ee) and must
// change together with them.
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
    // The second modulo is for negative x, where % gives a negative remainder: at zoom 2, x = -1
    // becomes column 3. meshFor() wraps the same way, so both speak of the same world copy.
    const double px0 = double(((tile.x % columns) + columns) % columns) * kTilePixels;
    const double py0 = double(tile.y) * kTilePixels;
    return TileBox{.west = px0 / world * 360.0 - 180.0,
                   .east = (px0 + kTilePixels) / world * 360.0 - 180.0,
                   .south = latitudeAt((py0 + kTilePixels) / world),
                   .north = latitudeAt(py0 / world)};
}

bool inCoarseBox(const TileBox& box) {
    // Written as "not entirely outside", so a box that only touches a limit still counts.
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
    // The grid includes the far edges: column 8 lies at pixel 256, the first column of the next
    // tile. Neighbours thus compute the same longitude and latitude for their shared points, which
    // keeps warped tiles joined at the seam.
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
                // Projects the moved point back to world pixels, the inverse of latitudeAt():
                // latitude 0 has sine 0 and lands at half the world height.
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
    // The one-pixel margin covers the neighbours that bilinear sampling reads. A source at x =
    // 512.4 lies in tile 2 but blends pixels 511 and 512, and (512.4 - 1) / 256 correctly gives
    // tile 1.
    mesh.firstTile = QPoint(int((left.x() - 1) / kTilePixels), int((top.y() - 1) / kTilePixels));
    mesh.lastTile = QPoint(int((right.x() + 1) / kTilePixels), int((bottom.y() + 1) / kTilePixels));
    return mesh;
}

QImage warp(const StreetTileMesh& mesh, const std::vector<std::optional<QImage>>& serviceTiles) {
    const QImage composite = compositeOf(mesh, serviceTiles);
    const BilinearSampler sampler(composite);
    // Mesh sources are world pixels; subtracting this turns them into pixels of the composite.
    const QPointF origin(mesh.firstTile.x() * kTilePixels, mesh.firstTile.y() * kTilePixels);
    constexpr int kStep = StreetTileMesh::kStep;
    constexpr int kSide = StreetTileMesh::kSide;
    QImage output(kTilePixels, kTilePixels, QImage::Format_ARGB32_Premultiplied);
    // Each cell splits into triangles (k, k+1, k+9) and (k+1, k+10, k+9), and each
    // triangle's affine map is linear along a row: one start and one step per
    // triangle and row. Pixel centres sit at (i + 0.5) / kStep within the cell, so
    // the cut fx + fy <= 1 falls after pixel kStep - 1 - j of cell row j.
    for (int py = 0; py < kTilePixels; ++py) {
        auto* line = reinterpret_cast<QRgb*>(output.scanLine(py));
        const int row = py / kStep;
        const int j = py % kStep;
        const double fy = (j + 0.5) / kStep;
        // Pixels of this cell row left of the cut: 32 for j = 0, where the lower triangle gets
        // none, down to 1 for j = 31.
        const int upperCount = kStep - j;
        for (int column = 0; column < kSide - 1; ++column) {
            const std::size_t k = std::size_t(row * kSide + column);
            const QPointF topLeft = mesh.source[k] - origin;
            const QPointF topRight = mesh.source[k + 1] - origin;
            const QPointF bottomLeft = mesh.source[k + kSide] - origin;
            const QPointF bottomRight = mesh.source[k + kSide + 1] - origin;
            QRgb* cell = line + column * kStep;
            const QPointF upperStep = (topRight - topLeft) / kStep;
            // The affine map of the upper triangle, anchored at topLeft and taken at the centre of
            // the cell's first pixel, hence the half step.
            sampleSpan(sampler, cell, upperCount,
                       topLeft + fy * (bottomLeft - topLeft) + 0.5 * upperStep, upperStep);
            const QPointF lowerStep = (bottomRight - bottomLeft) / kStep;
            // For j = 10 the lower span starts at pixel 22, so firstFx = 22.5 / 32 = 0.703125, and
            // 10 pixels follow.
            const double firstFx = (upperCount + 0.5) / kStep;
            // The lower triangle is anchored at bottomRight, so its weights count back from 1.
            // Both triangles share topRight and bottomLeft, so their maps agree along the cut and
            // no crease gap appears.
            sampleSpan(sampler, cell + upperCount, kStep - upperCount,
                       bottomRight + (1.0 - firstFx) * (bottomLeft - bottomRight) +
                           (1.0 - fy) * (topRight - bottomRight),
                       lowerStep);
        }
    }
    return output;
}

}  // namespace varnek::street_tile_warp
