#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "map/layers/ring_outline.h"
#include "support/differing_pixels.h"

namespace varnek::ring_outline_test {
namespace {

// The path filled (aliased, in white) into the view's pixels, with the ring's
// centre `centre` px from the view's top-left corner.
QImage rasterised(const QPainterPath& path, const QPointF& centre, const QSize& view) {
    QImage image(view, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(centre);
    painter.fillPath(path, Qt::white);
    return image;
}

// A reference drawn from finely sampled circles (Qt's own ellipses stray from
// a circle by up to 0.03 % of their radius).
QPainterPath wholeAnnulus(double inner, double outer) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const double radius : {outer, inner}) {
        QPolygonF circle;
        for (int i = 0; i < 20'000; ++i) {
            const double angle = 2 * std::numbers::pi * i / 20'000;
            circle.append(QPointF(radius * std::cos(angle), radius * std::sin(angle)));
        }
        path.addPolygon(circle);
        path.closeSubpath();
    }
    return path;
}

// The runs of pixels, row by row, that filling the path blends.
int spansOf(const QPainterPath& path, const QPointF& centre, const QSize& view) {
    const QImage image = rasterised(path, centre, view);
    int spans = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool filled = qRed(image.pixel(x, y)) > 0;
            spans += filled && !inside ? 1 : 0;
            inside = filled;
        }
    }
    return spans;
}

using testing::differingPixels;

// Within the view the visible part covers what the whole annulus covers;
// only curve flattening may move a pixel on its edges.
TEST(RingOutline, VisiblePartCoversTheWholeAnnulusWithinTheView) {
    const QSize size(400, 300);
    const struct {
        const char* name;
        QPointF centre;  // from the view's corner
        double inner, outer;
        int maxSubpaths;
    } cases[] = {
        {"inside the view", {200, 150}, 60, 80, 2},
        {"centre in view, ring crossing every edge", {180, 160}, 230, 250, 4},
        {"a run through angle 0", {40, 150}, 150, 175, 1},
        {"centre far off, a thin arc across", {-5000, 150}, 5200, 5230, 1},
        {"centre off a corner, band through the view", {-900, -700}, 1000, 1400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF view(-c.centre, QSizeF(size));
        const QPainterPath visible = ring_outline::visibleAnnulus(c.inner, c.outer, view);
        ASSERT_FALSE(visible.isEmpty());
        EXPECT_LE(visible.toSubpathPolygons().size(), c.maxSubpaths);
        const QImage shown = rasterised(visible, c.centre, size);
        const QImage whole = rasterised(wholeAnnulus(c.inner, c.outer), c.centre, size);
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::black);
        const int covered = differingPixels(whole, empty);
        EXPECT_GT(covered, 2000);
        // Chords of the sampled arcs may flip an edge pixel, a missing arc far more.
        EXPECT_LT(differingPixels(shown, whole), covered / 100);
    }
}

// A ring a thousand times larger than the view costs only the arcs near it.
TEST(RingOutline, HugeRingsAreOnlyTheirArcsNearTheView) {
    const QRectF view(-200, 100'000 - 150, 400, 300);  // the ring's bottom crosses it
    const QPainterPath visible = ring_outline::visibleAnnulus(99'990, 100'010, view);
    EXPECT_LT(visible.elementCount(), 200);
    EXPECT_TRUE(view.adjusted(-400, -400, 400, 400).contains(visible.boundingRect()));
}

TEST(RingOutline, NothingWhenTheViewMissesTheBand) {
    const struct {
        const char* name;
        QRectF view;
    } cases[] = {
        {"view inside the hole", QRectF(-100, -100, 200, 200)},
        {"view beyond the ring", QRectF(1000, 1000, 200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ring_outline::visibleAnnulus(500, 520, c.view).isEmpty());
        const std::array<AngleSpan, 1> all{{{0, 2 * std::numbers::pi}}};
        EXPECT_TRUE(ring_outline::visibleSectors(500, 520, all, c.view, 1.0, 80).isEmpty());
    }
    for (const double broken : {std::nan(""), -5.0, std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(ring_outline::visibleAnnulus(0, broken, QRectF(-10, -10, 20, 20)).isEmpty());
    }
}

// Sectors are kept whole where they meet the view and dropped elsewhere.
TEST(RingOutline, SectorsAwayFromTheViewAreDropped) {
    const QRectF view(90, -20, 40, 40);  // around angle 0 at radius 100
    const std::array<AngleSpan, 3> spans{{{-0.05, 0.05}, {1.5, 1.6}, {3.1, 3.2}}};
    const QList<QPainterPath> batches = ring_outline::visibleSectors(95, 105, spans, view, 1.0, 80);
    ASSERT_EQ(batches.size(), 1);
    ASSERT_EQ(batches[0].toSubpathPolygons().size(), 1);
    const QRectF bounds = batches[0].boundingRect();
    EXPECT_NEAR(bounds.top(), 105 * std::sin(-0.05), 0.2);
    EXPECT_NEAR(bounds.bottom(), 105 * std::sin(0.05), 0.2);
    EXPECT_NEAR(bounds.left(), 95 * std::cos(0.05), 0.2);
}

// Cut into batches, a thin ring is still filled once everywhere inside its
// band: no seam between neighbouring pieces, no pixel twice, and no batch
// gives more spans than asked.
TEST(RingOutline, BatchesOfAThinRingTileIt) {
    const QSize size(400, 300);
    const struct {
        const char* name;
        QPointF centre;  // from the view's corner
        double inner, outer;
    } cases[] = {
        {"inside the view", {200, 150}, 100, 120},
        {"centre off the view", {-150, 150}, 260, 290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF view(-c.centre, QSizeF(size));
        const QList<QPainterPath> batches =
            ring_outline::visibleAnnulusBatches(c.inner, c.outer, view, 1.0, 80);
        ASSERT_GE(batches.size(), 3);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(c.centre);
        for (const QPainterPath& batch : batches) {
            painter.fillPath(batch, QColor(255, 255, 255, 128));  // twice turns brighter
            EXPECT_LE(spansOf(batch, c.centre, size), 80);
        }
        painter.end();
        int inside = 0, once = 0, twice = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const double distance = std::hypot(x + 0.5 - c.centre.x(), y + 0.5 - c.centre.y());
                const int red = qRed(image.pixel(x, y));
                twice += red > 160 ? 1 : 0;
                if (distance > c.inner + 1 && distance < c.outer - 1) {
                    ++inside;
                    once += std::abs(red - 128) <= 1 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(inside, 2000);
        EXPECT_EQ(once, inside);
        EXPECT_EQ(twice, 0);
    }
}

// Sectors are gathered in order into paths crossing at most so many rows; a
// sector taller than that still gets a path of its own.
TEST(RingOutline, SectorsAreBatchedByTheRowsTheyCross) {
    const QRectF view(-200, -200, 400, 400);
    constexpr double pi = std::numbers::pi;
    // About angle 0 or π each sector is 2 · 105 · sin 0.1 ≈ 21 px tall.
    const std::array<AngleSpan, 5> spans{
        {{-0.1, 0.1}, {pi - 0.1, pi + 0.1}, {-0.1, 0.1}, {pi - 0.1, pi + 0.1}, {-0.1, 0.1}}};
    const struct {
        const char* name;
        double rowHeight;
        int maxRows;
        QList<qsizetype> sectorsPerBatch;
    } cases[] = {
        {"two per batch", 1.0, 50, {2, 2, 1}},
        {"each taller than the cap", 1.0, 10, {1, 1, 1, 1, 1}},
        {"half-pixel rows", 0.5, 50, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qsizetype> sectorsPerBatch;
        for (const QPainterPath& batch :
             ring_outline::visibleSectors(95, 105, spans, view, c.rowHeight, c.maxRows)) {
            sectorsPerBatch.append(batch.toSubpathPolygons().size());
        }
        EXPECT_EQ(sectorsPerBatch, c.sectorsPerBatch);
    }
}

}  // namespace
}  // namespace varnek::ring_outline_test
