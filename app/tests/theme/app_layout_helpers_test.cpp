/*
 * Checks three small helpers for layout and drawing: the application font with its fallback
 * families, the presets for anti-aliased painting, and the width at which the layout turns
 * compact. The font tests compare the requested chain with what Qt resolves on the machine, so
 * they need at least one font of the chain installed.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

#include "theme/aa_paint.h"
#include "theme/app_breakpoints.h"
#include "theme/app_font.h"

namespace varnek {
namespace {

TEST(AppFont, MiSansFirstThenTheFallbacksInOrder) {
    // Qt tries the families in list order, so the order is part of the result and not just the set
    // of names.
    const QStringList families = withAppFont(QFont()).families();
    ASSERT_EQ(families.size(), 12);
    EXPECT_EQ(families.first(), QStringLiteral("MiSans"));
    EXPECT_EQ(families[1], QStringLiteral("Microsoft YaHei UI"));
    EXPECT_EQ(families.last(), QStringLiteral("Noto Sans CJK"));

    TextTheme theme = applyAppFont(TextTheme::darkTypography(Qt::white));
    for (const TextStyle& style : theme) {
        EXPECT_EQ(style.font.families(), families);
    }
}

TEST(AppFont, ResolvesToAnInstalledFamilyOfTheChain) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(14);
    const QString resolved = QFontInfo(font).family();
    const QStringList installed = QFontDatabase::families();
    // Walks the chain in order and takes the first family that is installed, which is the one Qt
    // should resolve to. An empty result means that none is there, and the assertion below then
    // stops with a hint.
    const QString expected = [&] {
        for (const QString& family : appFontFamilies()) {
            if (installed.contains(family)) {
                return family;
            }
        }
        return QString();
    }();
    ASSERT_FALSE(expected.isEmpty()) << "no font of the chain is installed (fonts-noto-cjk)";
    EXPECT_EQ(resolved, expected);
}

TEST(AaPaint, FillAndStrokePresets) {
    const AaPaint fill = aaFill(Qt::red);
    EXPECT_EQ(fill.pen.style(), Qt::NoPen);
    EXPECT_EQ(fill.brush.color(), QColor(Qt::red));

    const AaPaint stroke = aaStroke(Qt::cyan, 2.5);
    EXPECT_EQ(stroke.brush.style(), Qt::NoBrush);
    EXPECT_DOUBLE_EQ(stroke.pen.widthF(), 2.5);
    EXPECT_EQ(stroke.pen.color(), QColor(Qt::cyan));
    EXPECT_EQ(stroke.pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(stroke.pen.joinStyle(), Qt::RoundJoin);

    // Edges come out soft: some pixels are only partly covered.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // On a transparent ground a pixel's alpha is exactly how far the ellipse covers it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fill.applyTo(painter);
    painter.drawEllipse(QRectF(5.3, 5.3, 29, 29));
    painter.end();
    bool partial = false;
    for (int y = 0; y < image.height() && !partial; ++y) {
        for (int x = 0; x < image.width() && !partial; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // Without anti-aliasing each pixel would be either 0 or 255, so one value in between
            // is enough.
            partial = alpha > 0 && alpha < 255;
        }
    }
    EXPECT_TRUE(partial);
}

TEST(AppBreakpoints, CompactBelow760LogicalPixels) {
    EXPECT_TRUE(AppBreakpoints::isCompactWidth(759.9));
    EXPECT_FALSE(AppBreakpoints::isCompactWidth(760));
    QWidget window;
    // The child is never resized, so its answer can change only because the width of its window is
    // what counts.
    QWidget child(&window);
    window.resize(759, 400);
    EXPECT_TRUE(AppBreakpoints::isCompact(child));
    window.resize(760, 400);
    EXPECT_FALSE(AppBreakpoints::isCompact(child));
    EXPECT_TRUE(std::isinf(AppBreakpoints::contentMaxWidth(child)));
}

}  // namespace
}  // namespace varnek
