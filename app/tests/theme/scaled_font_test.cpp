#include <gtest/gtest.h>

#include <QFont>

#include "support/log_capture.h"
#include "theme/scaled_font.h"

namespace varnek {
namespace {

TEST(ScaledFont, ScalesTheUnitTheFontIsSizedIn) {
    testing::LogCapture log;
    QFont pixels;
    pixels.setPixelSize(14);
    const QFont largerPixels = scaledFont(pixels, 1.5);
    EXPECT_EQ(largerPixels.pixelSize(), 21);
    EXPECT_EQ(scaledFont(pixels, 0.01).pixelSize(), 1);

    QFont points;
    points.setPointSizeF(10.0);
    EXPECT_DOUBLE_EQ(scaledFont(points, 1.3).pointSizeF(), 13.0);
    EXPECT_EQ(scaledFont(points, 1.3).pixelSize(), -1);

    // Scaling a pixel-sized font's point size is what Qt refuses with a warning.
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();
}

}  // namespace
}  // namespace varnek
