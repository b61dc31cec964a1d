/*
 * Paints focal mechanism balls into images and checks single pixels at positions given on the unit
 * disc, so that one set of points works for any size. Most tests draw through the painter alone;
 * the last one also goes through the widget and its picture cache. Where something must not be
 * drawn, two whole images are compared for equality. Balls with a tensor of one sign are plain
 * dark or plain white, which gives a known background for the axis dots and labels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include "ui/beachball/beachball.h"
#include "ui/beachball/beachball_painter.h"

namespace varnek {
namespace {

// Sets the three diagonal components, east, north and up; the off-diagonal ones stay zero.
BeachballTensor tensorOf(double mee, double mnn, double muu) {
    return BeachballTensor{{mee, mnn, muu, 0, 0, 0}};
}

// The image starts transparent, so a pixel the ball did not touch has alpha 0. The painter has to
// end before the image is handed out.
QImage drawn(const BeachballPainter& ball, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ball.paint(painter, QSizeF(size, size));
    painter.end();
    return image;
}

QImage drawn(std::optional<BeachballTensor> tensor, int size, bool axes = false,
             std::optional<QPointF> p = std::nullopt, std::optional<QPointF> t = std::nullopt) {
    return drawn(BeachballPainter(tensor, BeachballPainter::resolutionFor(size), axes, p, t), size);
}

// The pixel at unit-disc coordinates of a ball drawn size wide.
QColor pixelAt(const QImage& image, qreal x, qreal y) {
    const qreal radius = image.width() / 2.0 - 1.0;
    const QPointF at = QPointF(image.width() / 2.0, image.height() / 2.0) + QPointF(x, y) * radius;
    return image.pixelColor(static_cast<int>(std::floor(at.x())),
                            static_cast<int>(std::floor(at.y())));
}

// Full opacity is required here and in white(), so the empty background counts as neither. Blended
// edge pixels fall between the two limits.
bool dark(const QColor& color) {
    return color.alpha() == 255 && color.lightness() < 60;
}
bool white(const QColor& color) {
    return color.alpha() == 255 && color.lightness() > 245;
}

TEST(BeachballTest, ResolutionFollowsTheSizeWithinItsBounds) {
    const struct {
        // The rows fit 0.78 times the size, rounded and kept within 44 to 168. 190 gives 148.2 and
        // so 148, 57.1 gives 44.5 and so 45, 54 would give 42 and is raised to 44, and 300 would
        // give 234 and is cut to 168.
        qreal size;
        int resolution;
    } cases[] = {{54, 44}, {190, 148}, {20, 44}, {300, 168}, {100, 78}, {57.1, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(BeachballPainter::resolutionFor(c.size), c.resolution);
        // The widget must choose the same resolution on its own when it is given only a size.
        EXPECT_EQ(Beachball(std::nullopt, c.size).ballPainter().resolution(), c.resolution);
    }
}

// Where the first motion is compressional (the tensor's radiation positive) the ball is dark,
// elsewhere white: a thrust has a dark centre.
TEST(BeachballTest, ShadesTheDirectionsOfCompressionalFirstMotion) {
    const struct {
        const char* name;
        BeachballTensor tensor;
        bool centre;  // dark?
        bool middle;  // at radius 0.4
        bool outer;   // at radius 0.9
    } cases[] = {
        {"vertical tension", tensorOf(0, 0, 1), true, true, true},
        {"vertical pressure", tensorOf(0, 0, -1), false, false, false},
        {"thrust", tensorOf(-0.5, -0.5, 1), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = drawn(c.tensor, 190);
        // One point at the centre, two at radius 0.4 and three near 0.9; the diagonal one is at
        // 0.63 times the root of 2, or 0.89. For the thrust the radiation at angle i from the
        // vertical is cos²i - 0.5 sin²i, which changes sign at about 55 degrees. That edge lies
        // between the two sampled radii.
        for (const auto& [x, y, shaded] :
             {std::tuple{0.0, 0.0, c.centre}, std::tuple{0.4, 0.0, c.middle},
              std::tuple{0.0, -0.4, c.middle}, std::tuple{-0.9, 0.0, c.outer},
              std::tuple{0.0, 0.9, c.outer}, std::tuple{0.63, 0.63, c.outer}}) {
            SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
            const QColor colour = pixelAt(image, x, y);
            EXPECT_TRUE(shaded ? dark(colour) : white(colour))
                << colour.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(BeachballTest, AStrikeSlipTensorShadesOppositeQuadrants) {
    // Pressure along east-west, tension along north-south: the north and south quadrants are
    // the compressional ones.
    const QImage image = drawn(tensorOf(-1, 1, 0), 190);
    EXPECT_TRUE(white(pixelAt(image, 0.7, 0)));
    EXPECT_TRUE(white(pixelAt(image, -0.7, 0)));
    EXPECT_TRUE(dark(pixelAt(image, 0, 0.7)));
    EXPECT_TRUE(dark(pixelAt(image, 0, -0.7)));
}

TEST(BeachballTest, WithoutATensorShowsAFaintDiagonalAndNoAxes) {
    // Axes are requested and both points are given, yet their places must stay white, because axes
    // need a tensor.
    const QImage image = drawn(std::nullopt, 190, true, QPointF(0.3, 0.3), QPointF(-0.3, -0.3));
    const QColor onLine = pixelAt(image, 0.2, -0.2);
    EXPECT_GT(onLine.lightness(), 150);
    EXPECT_LT(onLine.lightness(), 240);
    EXPECT_TRUE(white(pixelAt(image, 0.5, -0.5)));  // past the line's end
    EXPECT_TRUE(white(pixelAt(image, 0.3, 0.3)));
    EXPECT_TRUE(white(pixelAt(image, -0.3, -0.3)));
    // At 190 wide the disc's left edge is at 95 - 94 = 1, so this pixel in the middle row lies on
    // the outline.
    EXPECT_TRUE(dark(image.pixelColor(1, 95)));  // the outline

    // A tensor without numbers has no geometry: drawn exactly as none.
    BeachballTensor broken = tensorOf(-1, 1, 0);
    // One component that is not finite is enough to drop the whole tensor, even though the
    // diagonal ones are still good.
    broken.components[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(drawn(broken, 190, true, QPointF(0.3, 0.3), QPointF(-0.3, -0.3)), image);
    broken.components[4] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(drawn(broken, 190, true, QPointF(0.3, 0.3), QPointF(-0.3, -0.3)), image);
}

TEST(BeachballTest, MarksTheAxesThatPointDownward) {
    // On a dark ball the P dot is white inside; on a white ball the T dot is dark.
    const QImage onDark = drawn(tensorOf(0, 0, 1), 190, true, QPointF(0.3, 0.2), std::nullopt);
    EXPECT_TRUE(white(pixelAt(onDark, 0.3, 0.2)));
    const QImage onWhite = drawn(tensorOf(0, 0, -1), 190, true, std::nullopt, QPointF(0.3, 0.2));
    EXPECT_TRUE(dark(pixelAt(onWhite, 0.3, 0.2)));
    // Each label shows on the quadrant its axis lies in: T in white on a dark ball, P in ink on
    // a white one.
    const auto labelInk = [](const QImage& image, QPointF axis, bool inWhite) {
        const QPointF dot = QPointF(95, 95) + axis * 94;
        int ink = 0;
        for (int y = int(dot.y()) - 12; y < int(dot.y()) - 1; ++y) {
            for (int x = int(dot.x()) + 5; x < int(dot.x()) + 14; ++x) {
                ink += (inWhite ? white(image.pixelColor(x, y)) : dark(image.pixelColor(x, y))) ? 1
                                                                                                : 0;
            }
        }
        return ink;
    };
    const QImage tOnDark = drawn(tensorOf(0, 0, 1), 190, true, std::nullopt, QPointF(0.3, 0.2));
    EXPECT_GT(labelInk(tOnDark, QPointF(0.3, 0.2), true), 4);
    const QImage pOnWhite = drawn(tensorOf(0, 0, -1), 190, true, QPointF(0.3, 0.2), std::nullopt);
    EXPECT_GT(labelInk(pOnWhite, QPointF(0.3, 0.2), false), 4);

    // An upward axis has no point: nothing is drawn for it.
    EXPECT_EQ(drawn(tensorOf(0, 0, 1), 190, true, std::nullopt, std::nullopt),
              drawn(tensorOf(0, 0, 1), 190, false));
    // The same point with the axes switched off gives another picture, so the flag really decides
    // whether the dot is drawn.
    EXPECT_NE(onWhite, drawn(tensorOf(0, 0, -1), 190, false, std::nullopt, QPointF(0.3, 0.2)));
}

// Radius 60 is the last small ball (dots of 2, a 1.2 outline) and the first with labels;
// radius 61 has dots of 3.2 and a 1.8 outline.
TEST(BeachballTest, MarkersAndOutlineGrowPastRadiusSixty) {
    const auto measure = [](int size) {
        // On a white ball: the T dot is dark; the P label, as in the white quadrants it marks,
        // is dark.
        const QImage image = drawn(tensorOf(0, 0, -1), size, true, std::nullopt, QPointF(0.3, 0));
        const QImage withP = drawn(tensorOf(0, 0, -1), size, true, QPointF(0.3, 0), std::nullopt);
        const qreal radius = size / 2.0 - 1.0;
        const QPointF dot = QPointF(size / 2.0, size / 2.0) + QPointF(0.3 * radius, 0);
        struct {
            bool wideDot;
            int labelInk;
            qreal outlineOutside;
        } result{};
        // Samples a pixel that only the larger dot reaches. At 122 wide the dot's centre is at 79
        // and pixel 76 is read, while a dot of 2 begins at 77. At 124 wide the centre is at 80.3
        // and pixel 78 is read, while a dot of 3.2 begins at 77.1.
        result.wideDot = dark(image.pixelColor(int(std::lround(dot.x() - 2.6)), int(dot.y())));
        for (int y = int(dot.y()) - 12; y < int(dot.y()) - 1; ++y) {
            for (int x = int(dot.x()) + 5; x < int(dot.x()) + 14; ++x) {
                result.labelInk += dark(withP.pixelColor(x, y)) ? 1 : 0;
            }
        }
        // Outside the disc only the outer half of the outline's stroke shows.
        const int row = size / 2;
        // Adding up the alpha measures the stroke's width beyond the disc. At 122 wide this is the
        // single pixel 121, and half of the 1.2 stroke covers 0.6 of it; at 124 wide half of 1.8
        // gives 0.9.
        for (int x = int(std::ceil(size / 2.0 + radius)); x < size; ++x) {
            result.outlineOutside += qreal(image.pixelColor(x, row).alphaF());
        }
        return result;
    };
    const auto small = measure(120);  // radius 59
    const auto sixty = measure(122);
    const auto sixtyOne = measure(124);
    EXPECT_FALSE(sixty.wideDot);
    EXPECT_TRUE(sixtyOne.wideDot);
    EXPECT_EQ(small.labelInk, 0);
    EXPECT_GT(sixty.labelInk, 4);
    EXPECT_GT(sixtyOne.labelInk, 4);
    EXPECT_NEAR(sixty.outlineOutside, 0.6, 0.15);
    EXPECT_NEAR(sixtyOne.outlineOutside, 0.9, 0.15);
}

TEST(BeachballTest, ACanvasOfTwoOrLessStaysEmpty) {
    for (const int size : {0, 1, 2}) {
        SCOPED_TRACE(size);
        // An image of size 0 cannot be painted on, so that case gets one pixel, while paint() is
        // still told the real size.
        QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QImage empty = image;
        QPainter painter(&image);
        BeachballPainter(tensorOf(0, 0, -1), 44, true, QPointF(0, 0), QPointF(0.5, 0))
            .paint(painter, QSizeF(size, size));
        painter.end();
        EXPECT_EQ(image, empty);
    }
    // Half the size less one is zero or below up to size 2. At 3 it is 0.5, the first of these
    // sizes with a disc to draw, and the middle pixel is touched.
    EXPECT_FALSE(drawn(tensorOf(0, 0, -1), 3).pixelColor(1, 1).alpha() == 0);
}

TEST(BeachballTest, RepaintsOnlyWhenWhatItDrawsChanges) {
    const BeachballTensor tensor = tensorOf(-1, 1, 0);
    const BeachballPainter base(tensor, 148, true, QPointF(0.1, 0.2), QPointF(-0.3, 0.4));
    BeachballTensor other = tensor;
    other.components[5] = 0.25;
    BeachballTensor broken = tensor;
    broken.components[0] = std::numeric_limits<double>::quiet_NaN();
    // Each row differs from the base in one input only, so a failing row names the input that the
    // comparison missed.
    const struct {
        const char* name;
        BeachballPainter next;
        bool repaint;
    } cases[] = {
        {"same", BeachballPainter(tensor, 148, true, QPointF(0.1, 0.2), QPointF(-0.3, 0.4)), false},
        {"tensor", BeachballPainter(other, 148, true, QPointF(0.1, 0.2), QPointF(-0.3, 0.4)), true},
        {"no tensor",
         BeachballPainter(std::nullopt, 148, true, QPointF(0.1, 0.2), QPointF(-0.3, 0.4)), true},
        {"resolution", BeachballPainter(tensor, 44, true, QPointF(0.1, 0.2), QPointF(-0.3, 0.4)),
         true},
        {"axes shown", BeachballPainter(tensor, 148, false, QPointF(0.1, 0.2), QPointF(-0.3, 0.4)),
         true},
        {"p axis", BeachballPainter(tensor, 148, true, std::nullopt, QPointF(-0.3, 0.4)), true},
        {"t axis", BeachballPainter(tensor, 148, true, QPointF(0.1, 0.2), QPointF(0.3, 0.4)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.next.shouldRepaint(base), c.repaint);
    }
    // A broken tensor is no tensor, so two of them never ask for endless repaints.
    const BeachballPainter brokenBall(broken, 148, false, std::nullopt, std::nullopt);
    // NaN is not equal to itself, so comparing the raw components would report a change on each
    // call. Treating the tensor as absent makes two such balls equal, and equal to a ball without
    // one.
    EXPECT_FALSE(
        BeachballPainter(broken, 148, false, std::nullopt, std::nullopt).shouldRepaint(brokenBall));
    EXPECT_FALSE(BeachballPainter(std::nullopt, 148, false, std::nullopt, std::nullopt)
                     .shouldRepaint(brokenBall));
}

TEST(BeachballTest, KeepsEachPictureOncePerMechanismSizeAndPixelRatio) {
    const BeachballPainter ball(tensorOf(-0.5, -0.5, 1), 148, true, QPointF(0, 0), std::nullopt);
    const QPixmap first = Beachball::picture(ball, 190, 1);
    // Two pixmaps have the same key only if they share their data, so this shows the second call
    // got the kept picture and not a new drawing of it.
    EXPECT_EQ(Beachball::picture(ball, 190, 1).cacheKey(), first.cacheKey());
    const QPixmap sharp = Beachball::picture(ball, 190, 2);
    // 190 at a ratio of 2 makes 380 device pixels, which needs an entry of its own.
    EXPECT_EQ(sharp.size(), QSize(380, 380));
    EXPECT_NE(sharp.cacheKey(), first.cacheKey());
    // Differs from the first ball only in the axes flag, which must therefore be part of what a
    // picture is looked up by.
    const BeachballPainter withoutAxes(tensorOf(-0.5, -0.5, 1), 148, false, QPointF(0, 0),
                                       std::nullopt);
    EXPECT_NE(Beachball::picture(withoutAxes, 190, 1).cacheKey(), first.cacheKey());

    Beachball widget(tensorOf(-0.5, -0.5, 1), 190, true, QPointF(0, 0));
    EXPECT_EQ(widget.size(), QSize(190, 190));
    // Converted to the format drawn() uses, since images in different formats do not compare
    // equal.
    const QImage shown =
        widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, drawn(ball, 190));
    // Replacing the mechanism must also replace the picture on show; a kept one of the old tensor
    // would fail the comparison below.
    widget.setMechanism(std::nullopt, true, QPointF(0, 0), std::nullopt);
    EXPECT_FALSE(widget.ballPainter().tensor().has_value());
    EXPECT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawn(std::nullopt, 190, true, QPointF(0, 0)));
}

}  // namespace
}  // namespace varnek
