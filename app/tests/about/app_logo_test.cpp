/*
 * Checks the logo's geometry, its rendered picture and what the widget paints. The static
 * picture() is compared with the SVG icon drawn separately, and the widget is then compared with
 * picture(), so the last test relies on the one before it. Sizes are in logical pixels, while
 * image coordinates are in device pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/about/app_logo.h"

namespace varnek {
namespace {

TEST(AppLogoTest, ShapeAndShadowScaleWithTheSize) {
    const AppLogo logo(36);
    // The measures are fixed shares of the size: 0.24, 0.08 and 0.28 of 36 give 8.64, 2.88 and
    // 10.08.
    EXPECT_DOUBLE_EQ(logo.cornerRadius(), 8.64);
    EXPECT_DOUBLE_EQ(logo.shadowOffset(), 2.88);
    EXPECT_DOUBLE_EQ(logo.shadowBlur(), 10.08);
    // The blur and the offset (12.96) fit beside the tile on every side.
    EXPECT_EQ(AppLogo::shadowMargin(36), 13);
    // The tile plus a margin on both sides: 36 + 2 * 13 = 62.
    EXPECT_EQ(logo.size(), QSize(62, 62));
    EXPECT_EQ(logo.tileRect(), QRectF(13, 13, 36, 36));
    EXPECT_EQ(logo.minimumSize(), logo.maximumSize());
}

// The picture at a device pixel ratio: the icon rendered at full resolution inside the tile,
// a shadow that falls below the tile, and nothing at the edge of the widget.
TEST(AppLogoTest, DrawsTheIconAtTheDevicePixelRatioOverADownwardShadow) {
    constexpr qreal kSize = 48;
    constexpr qreal kRatio = 2;
    const QPixmap picture = AppLogo::picture(kSize, kRatio);
    const int margin = AppLogo::shadowMargin(kSize);
    ASSERT_EQ(picture.size(), QSize(2 * (48 + 2 * margin), 2 * (48 + 2 * margin)));
    EXPECT_EQ(picture.devicePixelRatio(), kRatio);
    const QImage image = picture.toImage();

    // 48 logical pixels at ratio 2 make 96 device pixels, so the icon can be compared with the
    // tile pixel by pixel without scaling.
    QImage icon(96, 96, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    QSvgRenderer(QStringLiteral(":/varnek/icon.svg")).render(&painter);
    painter.end();
    const int tileStart = 2 * margin;
    int compared = 0;
    // Samples run from 20 to 76 in steps of 7, nine each way and 81 in all, which stay clear of
    // the rounded corners.
    for (int y = 20; y < 80; y += 7) {
        for (int x = 20; x < 80; x += 7) {
            SCOPED_TRACE(::testing::Message() << "icon pixel " << x << "," << y);
            const QColor want = icon.pixelColor(x, y);
            const QColor got = image.pixelColor(tileStart + x, tileStart + y);
            // A difference of 2 leaves room for rounding in blending and premultiplied colours.
            EXPECT_NEAR(got.red(), want.red(), 2);
            EXPECT_NEAR(got.green(), want.green(), 2);
            EXPECT_NEAR(got.blue(), want.blue(), 2);
            EXPECT_EQ(got.alpha(), 255);
            ++compared;
        }
    }
    EXPECT_GT(compared, 60);

    const int centre = image.width() / 2;
    const int tileEnd = tileStart + 96;
    // tileEnd is already the first row outside the tile, so both samples lie in the fifth row
    // outside it, and only the shadow's downward offset can make them differ.
    const int below = qAlpha(image.pixel(centre, tileEnd + 4));
    const int above = qAlpha(image.pixel(centre, tileStart - 5));
    EXPECT_GT(below, 40);
    // The shadow is at most 35 % opaque: 0.35 * 255 + 1 = 90.25.
    EXPECT_LT(below, 0.35 * 255 + 1);
    EXPECT_LT(above, below);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_LE(qAlpha(image.pixel(centre, image.height() - 1)), 3);
}

TEST(AppLogoTest, PaintsItsPictureAtTheScreensRatio) {
    AppLogo logo(36);
    // Both images are brought to one format, since pixel() values are compared exactly.
    const QImage shown = logo.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage picture = AppLogo::picture(36, logo.devicePixelRatioF())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), picture.size());
    const QPoint tileCentre = logo.tileRect().center().toPoint();
    EXPECT_EQ(shown.pixel(tileCentre), picture.pixel(tileCentre));
    EXPECT_EQ(qAlpha(shown.pixel(tileCentre)), 255);
}

}  // namespace
}  // namespace varnek
