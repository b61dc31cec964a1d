#include "map/layers/ring_band_filler.h"

#include "map/kit/render/raster_target.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#if defined(__x86_64__) && defined(__linux__)
#define VARNEK_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VARNEK_AVX2_CLONES
#endif

namespace varnek::ring_band_filler {
namespace {

constexpr double kPi = std::numbers::pi;

// The shade's premultiplied colours by squared distance from the centre, in
// steps fine enough that the distance within one step moves less than the
// gradient's own 1024 colours or 1/64 of a device pixel, whichever is more.
class ShadeTable {
public:
    ShadeTable(const QRadialGradient& shade, double devicePxPerUnit)
        : m_inner(shade.focalRadius()), m_outer(shade.radius()) {
        const double width = m_outer - m_inner;
        const double step = std::max(width / 1024.0, 1.0 / (64.0 * devicePxPerUnit));
        // Steps of squared distance are finest far out: sized by the nearest
        // distance that counts (a disc's centre is a handful of pixels).
        const double nearest = std::max(m_inner, width / 8.0);
        const double squaredSpan = m_outer * m_outer - m_inner * m_inner;
        const double count = std::ceil(squaredSpan / (2.0 * nearest * step));
        m_colors.resize(static_cast<qsizetype>(std::clamp(count, 16.0, 8192.0)));
        m_kept.resize(m_colors.size());
        m_perSquared = static_cast<double>(m_colors.size()) / squaredSpan;
        fill(shade.stops());
    }

    double innerSquared() const { return m_inner * m_inner; }
    // Entries per unit of squared distance.
    double perSquared() const { return m_perSquared; }
    int last() const { return static_cast<int>(m_colors.size()) - 1; }
    QRgb color(int index) const { return m_colors[index]; }
    // 255 minus the colour's alpha in each byte: what source-over keeps of a pixel.
    quint32 kept(int index) const { return m_kept[index]; }

private:
    // Premultiplied stops, interpolated as the raster engine interpolates them.
    void fill(const QGradientStops& stops) {
        // Each stop at its distance, with its colour's change per unit of
        // distance up to the next stop.
        struct Stop {
            double distance;
            std::array<double, 4> argb;
            std::array<double, 4> slope;
        };
        QVarLengthArray<Stop, 16> premultiplied;
        const double width = m_outer - m_inner;
        for (const QGradientStop& stop : stops) {
            const QRgb color = qPremultiply(stop.second.rgba());
            premultiplied.append({m_inner + stop.first * width,
                                  {double(qAlpha(color)), double(qRed(color)),
                                   double(qGreen(color)), double(qBlue(color))},
                                  {}});
        }
        for (qsizetype i = 0; i + 1 < premultiplied.size(); ++i) {
            Stop& stop = premultiplied[i];
            const Stop& next = premultiplied[i + 1];
            const double span = next.distance - stop.distance;
            for (size_t c = 0; c < stop.slope.size(); ++c) {
                stop.slope[c] = span > 0 ? (next.argb[c] - stop.argb[c]) / span : 0.0;
            }
        }
        const double innerSquared = m_inner * m_inner;
        const double perSquaredStep = 1.0 / m_perSquared;
        qsizetype next = 0;  // the first stop past the current distance
        for (qsizetype i = 0; i < m_colors.size(); ++i) {
            const double distance =
                std::sqrt(innerSquared + (static_cast<double>(i) + 0.5) * perSquaredStep);
            while (next < premultiplied.size() && premultiplied[next].distance <= distance) {
                ++next;
            }
            const Stop& stop = premultiplied[std::max<qsizetype>(next - 1, 0)];
            // Before the first stop and after the last the shade holds still.
            const double along =
                next == 0 || next == premultiplied.size() ? 0.0 : distance - stop.distance;
            const auto channel = [&](size_t c) {
                return static_cast<uint>(stop.argb[c] + stop.slope[c] * along + 0.5);
            };
            m_colors[i] = qRgba(channel(1), channel(2), channel(3), channel(0));
            m_kept[i] = (255 - channel(0)) * 0x01010101U;
        }
    }

    double m_inner;
    double m_outer;
    double m_perSquared = 0.0;
    QVarLengthArray<QRgb, 2048> m_colors;
    QVarLengthArray<quint32, 2048> m_kept;
};

// The dashes as runs along rows. On a row above or below the centre the
// angle of a point runs monotonically with x, so a dash covers one run of
// x: x = |y| * c with c between the cotangents of its two boundary angles.
class DashRuns {
public:
    struct Run {
        double from;
        double to;
    };

    explicit DashRuns(std::span<const AngleSpan> dashes) {
        for (const AngleSpan& dash : dashes) {
            add(dash);
        }
        merge(m_below);
        merge(m_above);
    }

    bool isEmpty() const { return m_below.isEmpty() && m_above.isEmpty(); }

    // The runs on the row at y as factors of |y|; a row through the centre
    // counts as just below it (y grows downwards).
    const QVarLengthArray<Run, 64>& runs(double y) const { return y >= 0 ? m_below : m_above; }

private:
    static double cot(double angle) { return std::cos(angle) / std::sin(angle); }

    void add(const AngleSpan& dash) {
        const double shift = 2 * kPi * std::floor((dash.from + kPi) / (2 * kPi));
        const double from = dash.from - shift;  // in [-π, π)
        const double to = from + std::min(dash.to - dash.from, 2 * kPi);
        // The halves as angles: y > 0 over (0, π) and (2π, 3π), y < 0 over (-π, 0) and (π, 2π).
        for (const double offset : {0.0, 2 * kPi}) {
            const double a = std::max(from, offset);
            const double b = std::min(to, offset + kPi);
            if (a < b) {
                // At angle θ in (0, π): x = y cot θ, cot falling from +∞ to −∞.
                m_below.append({b - offset >= kPi ? -kInfinity : cot(b - offset),
                                a - offset <= 0 ? kInfinity : cot(a - offset)});
            }
            const double c = std::max(from, offset - kPi);
            const double d = std::min(to, offset);
            if (c < d) {
                // At θ in (-π, 0): x = y cot θ = |y| (-cot θ), -cot rising from −∞ to +∞.
                m_above.append({c - offset <= -kPi ? -kInfinity : -cot(c - offset),
                                d - offset >= 0 ? kInfinity : -cot(d - offset)});
            }
        }
    }

    // Sorted, with overlapping runs joined, so no pixel is blended twice.
    static void merge(QVarLengthArray<Run, 64>& runs) {
        std::sort(runs.begin(), runs.end(),
                  [](const Run& a, const Run& b) { return a.from < b.from; });
        qsizetype kept = 0;
        for (const Run& run : runs) {
            if (kept > 0 && run.from <= runs[kept - 1].to) {
                runs[kept - 1].to = std::max(runs[kept - 1].to, run.to);
            } else {
                runs[kept++] = run;
            }
        }
        runs.resize(kept);
    }

    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    QVarLengthArray<Run, 64> m_below;
    QVarLengthArray<Run, 64> m_above;
};

class BandWriter {
public:
    BandWriter(const RasterTarget& target, const ShadeTable& table)
        : m_target(target), m_table(table) {}

    // Blends the pixels of row `row` whose centres lie between x = from and
    // x = to in user space (y² being the row's squared distance).
    // Most of a frame's ring time is spent here: built twice, the AVX2 build
    // chosen at load time where the processor has it (about 1.6 times faster
    // in the ring benchmark).
    VARNEK_AVX2_CLONES void blendRun(int row, double squaredY, double from, double to) const {
        const double left = std::max(m_target.dx + m_target.scaleX * from - 0.5,
                                     static_cast<double>(m_target.clip.left()));
        const double right = std::min(m_target.dx + m_target.scaleX * to - 0.5,
                                      static_cast<double>(m_target.clip.right()));
        if (!(left <= right)) {
            return;
        }
        const int first = static_cast<int>(std::ceil(left));
        const int last = static_cast<int>(std::floor(right));
        auto* line = reinterpret_cast<QRgb*>(m_target.bits + m_target.bytesPerLine * row) + first;
        // Table positions of the run's pixels: (x² + y² - inner²) per entry,
        // in single precision from the run's first pixel so that the
        // arithmetic vectorises; the large terms stay in double.
        const double step = 1.0 / m_target.scaleX;
        const double x0 = (first + 0.5 - m_target.dx) * step;
        const double per = m_table.perSquared();
        const auto offset = static_cast<float>((x0 * x0 + squaredY - m_table.innerSquared()) * per);
        const auto slope = static_cast<float>(2.0 * x0 * step * per);
        const auto curve = static_cast<float>(step * step * per);
        const auto top = static_cast<float>(m_table.last());
        std::array<int, kChunk> index;
        std::array<QRgb, kChunk> source;
        std::array<quint32, kChunk> kept;
        for (int start = 0; start <= last - first; start += kChunk) {
            const int count = std::min(kChunk, last - first + 1 - start);
            for (int i = 0; i < count; ++i) {
                const auto n = static_cast<float>(start + i);
                index[i] = static_cast<int>(std::clamp(offset + n * (slope + n * curve), 0.0f, top));
            }
            for (int i = 0; i < count; ++i) {
                source[i] = m_table.color(index[i]);
                kept[i] = m_table.kept(index[i]);
            }
            // Source-over byte by byte, each channel of the pixel times what
            // the source leaves of it, divided by 255 as the raster engine
            // divides: 16-bit lanes, several pixels an instruction.
            auto* pixels = reinterpret_cast<uchar*>(line + start);
            const auto* colours = reinterpret_cast<const uchar*>(source.data());
            const auto* share = reinterpret_cast<const uchar*>(kept.data());
            for (int i = 0; i < 4 * count; ++i) {
                const uint scaled = uint(pixels[i]) * share[i];
                pixels[i] = static_cast<uchar>(colours[i] + ((scaled + (scaled >> 8) + 0x80) >> 8));
            }
        }
    }

private:
    static constexpr int kChunk = 256;
    const RasterTarget& m_target;
    const ShadeTable& m_table;
};

}  // namespace

bool fill(QPainter& painter, const QRadialGradient& shade, std::span<const AngleSpan> dashes) {
    if (shade.spread() != QGradient::PadSpread ||
        shade.coordinateMode() != QGradient::LogicalMode ||
        shade.interpolationMode() != QGradient::ColorInterpolation ||
        shade.center() != QPointF(0.0, 0.0) || shade.focalPoint() != QPointF(0.0, 0.0)) {
        return false;
    }
    const std::optional<RasterTarget> target = rasterTargetOf(painter);
    if (!target) {
        return false;
    }
    const double inner = shade.focalRadius();
    const double outer = shade.radius();
    if (!(inner >= 0) || !(outer > inner) || !std::isfinite(outer) || target->clip.isEmpty()) {
        return true;  // a band of no pixels
    }
    const DashRuns runs(dashes);
    if (!dashes.empty() && runs.isEmpty()) {
        return true;
    }
    const ShadeTable table(shade, std::max(target->scaleX, target->scaleY));
    const BandWriter writer(*target, table);
    const double outerSquared = outer * outer;
    const double innerSquared = inner * inner;
    const auto top = static_cast<double>(target->clip.top());
    const auto bottom = static_cast<double>(target->clip.bottom());
    const int firstRow = static_cast<int>(
        std::ceil(std::clamp(target->dy - target->scaleY * outer - 0.5, top, bottom + 1)));
    const int lastRow = static_cast<int>(
        std::floor(std::clamp(target->dy + target->scaleY * outer - 0.5, top - 1, bottom)));
    const auto blendSegment = [&](int row, double y, double from, double to) {
        if (dashes.empty()) {
            writer.blendRun(row, y * y, from, to);
            return;
        }
        const double height = std::max(std::abs(y), 1e-9 * outer);
        const auto& rowRuns = runs.runs(y);
        const auto* run = std::lower_bound(
            rowRuns.begin(), rowRuns.end(), from / height,
            [](const DashRuns::Run& candidate, double at) { return candidate.to < at; });
        for (; run != rowRuns.end() && run->from * height <= to; ++run) {
            writer.blendRun(row, y * y, std::max(from, run->from * height),
                            std::min(to, run->to * height));
        }
    };
    // Just off the circles, so the two runs of a row never share a pixel.
    const double apart = 1e-9 * outer;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double y = (row + 0.5 - target->dy) / target->scaleY;
        const double squaredY = y * y;
        if (squaredY > outerSquared) {
            continue;
        }
        const double outerX = std::sqrt(outerSquared - squaredY);
        if (squaredY < innerSquared) {
            const double innerX = std::sqrt(innerSquared - squaredY) + apart;
            blendSegment(row, y, -outerX, -innerX);
            blendSegment(row, y, innerX, outerX);
        } else {
            blendSegment(row, y, -outerX, outerX);
        }
    }
    return true;
}

}  // namespace varnek::ring_band_filler
