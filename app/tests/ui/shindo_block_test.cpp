/*
 * Checks that ShindoBlock shrinks its text to fit the box, paints the fill and ink it was given,
 * and uses digits of equal width. The scale tests call the static textScale without a widget,
 * while the paint test grabs a real block and reads its pixels.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "theme/tabular_figures.h"
#include "ui/shindo/shindo_block.h"

namespace varnek::shindo_block_test {

// The fixed fill and ink are the colours that the paint test looks for in the grabbed image.
ShindoBlock::Look look(const QString& text, double size) {
    return {.text = text, .fill = QColor(0xFF7A00), .ink = QColor(0x1A0A00), .textSize = size};
}

TEST(ShindoBlockFit, TextIsScaledDownToFitButNeverUp) {
    // Short class texts fit the list's blocks at their full size.
    EXPECT_DOUBLE_EQ(ShindoBlock::textScale(look("7", 40), {88, 88}), 1.0);
    EXPECT_DOUBLE_EQ(ShindoBlock::textScale(look("5-", 22), {44, 52}), 1.0);
    // A small text in a large box keeps the factor 1.0.
    EXPECT_DOUBLE_EQ(ShindoBlock::textScale(look("7", 10), {300, 300}), 1.0);

    // A long text shrinks until it fills 88 % of the width, leaving 6 % each side.
    const double scale = ShindoBlock::textScale(look("123456", 40), {88, 88});
    EXPECT_LT(scale, 1.0);
    // Rebuilds the font of the block to measure the unscaled text. Times the scale, its width must
    // come to 88 * 0.88 = 77.44.
    QFont font = withTabularFigures(QFont());
    font.setPixelSize(40);
    font.setWeight(QFont::Black);
    const double natural = QFontMetricsF(font).horizontalAdvance(QStringLiteral("123456"));
    EXPECT_NEAR(natural * scale, 88 * 0.88, 0.01);

    // A low box fits the line height too.
    const double low = ShindoBlock::textScale(look("7", 40), {88, 20});
    // The same text fits at full size in a box 88 high, so here the height decides. The box is
    // half as high as the text size of 40, hence a factor below one half.
    EXPECT_LT(low, 0.5);
    EXPECT_GT(low, 0.0);
}

TEST(ShindoBlockPaint, FillsTheBoxAndDrawsTheTextInTheInk) {
    ShindoBlock block(look("5-", 40), 88, 88.0);
    EXPECT_EQ(block.size(), QSize(88, 88));
    EXPECT_EQ(block.accessibleName(), QStringLiteral("5-"));
    const QImage image = block.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0xFF7A00));  // square corner, filled
    int inkPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Counts only pixels of exactly the ink colour. Smoothed edges blend with the fill and
            // do not match.
            inkPixels += image.pixelColor(x, y) == QColor(0x1A0A00) ? 1 : 0;
        }
    }
    EXPECT_GT(inkPixels, 100);
}

TEST(TabularFigures, EveryDigitTakesTheSameWidth) {
    // Without the family the font would fall back to another, and the widths below would prove
    // nothing about it.
    ASSERT_FALSE(tabularFiguresFamily().isEmpty());
    // Each weight may come from its own face with its own advances, so equal widths in one weight
    // do not show it for the others.
    for (QFont::Weight weight : {QFont::Normal, QFont::Bold, QFont::Black}) {
        QFont font = withTabularFigures(QFont());
        font.setPixelSize(40);
        font.setWeight(weight);
        const QFontMetricsF metrics(font);
        // Starts at 1 because 0 is the width that the others are compared with.
        for (char digit = '1'; digit <= '9'; ++digit) {
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)),
                             metrics.horizontalAdvance(QLatin1Char('0')))
                << digit << " weight " << weight;
        }
    }
}

}  // namespace varnek::shindo_block_test
