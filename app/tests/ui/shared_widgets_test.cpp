/*
 * Checks widget helpers that share the app's theme and fonts: icon lookup and rendering, text
 * wrapping, theme lookup through the widget tree, and labels that must not cut their own text.
 * Much of it compares a measured size with what is really drawn or shown, so a mismatch between
 * measuring and painting makes a test fail.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/qt_printers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/text_layout/elided_label.h"
#include "ui/text_layout/wrapped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// The bounding box of the pixels that are not transparent.
QRect inkBox(const QImage& image) {
    // Starts from a null rectangle, and uniting that with a pixel gives just the pixel. An image
    // without ink therefore returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST(MaterialIcons, NamesResolveToSingleGlyphs) {
    // Stops the test when the icon font is not available, because the lookups below would then say
    // nothing about the names.
    ASSERT_TRUE(material_icons::available());
    for (const QString& name : {QStringLiteral("notifications_active"), QStringLiteral("warning"),
                                QStringLiteral("location_on"), QStringLiteral("my_location")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(material_icons::hasGlyph(name));
    }
    // Unknown and empty names must report no glyph, so that a caller can tell them from real
    // icons.
    EXPECT_FALSE(material_icons::hasGlyph(u"no_such_icon_name"));
    EXPECT_FALSE(material_icons::hasGlyph(u""));
}

TEST(MaterialIcons, StyleSuffixFallsBackToTheShippedGlyph) {
    // The style suffix is dropped only when the full name has no glyph of its own.
    EXPECT_EQ(material_icons::glyphName(u"location_on_outlined"), QStringLiteral("location_on"));
    EXPECT_EQ(material_icons::glyphName(u"warning_rounded"), QStringLiteral("warning"));
    EXPECT_EQ(material_icons::glyphName(u"notifications_active_outlined"),
              QStringLiteral("notifications_active"));
    // A name whose style is its own glyph stays as it is.
    EXPECT_EQ(material_icons::glyphName(u"warning_amber"), QStringLiteral("warning_amber"));
    // hasGlyph goes through the same fallback, so a styled name counts as present.
    EXPECT_TRUE(material_icons::hasGlyph(u"warning_rounded"));
}

TEST(MaterialIcons, PixmapTakesTheFullResolutionOfItsRatio) {
    const QPixmap one = material_icons::pixmap(u"warning", 20, 1.0, Qt::white);
    const QPixmap two = material_icons::pixmap(u"warning", 20, 2.0, Qt::white);
    EXPECT_EQ(one.size(), QSize(20, 20));
    // The size argument is in logical pixels: 20 at ratio 2 gives 40 real pixels, and the ratio
    // stored in the pixmap keeps it 20 wide in a layout.
    EXPECT_EQ(two.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(20, 20));
    // Drawn at 40 px, not scaled up from 20: the glyph spans about twice the pixels.
    const QRect small = inkBox(one.toImage());
    const QRect large = inkBox(two.toImage());
    ASSERT_FALSE(small.isEmpty());
    // The box counts whole pixels, and smoothed edges may add or lose one on each side, hence the
    // tolerance of 2.
    EXPECT_NEAR(large.width(), 2 * small.width(), 2);
    EXPECT_NEAR(large.height(), 2 * small.height(), 2);
    // Opaque pixels carry the colour asked for.
    const QImage image = two.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Smoothed edge pixels with partial alpha are skipped, as only full coverage shows the
            // exact colour.
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++opaque;
                EXPECT_EQ(image.pixel(x, y), 0xFFFFFFFFu);
            }
        }
    }
    // Without this count the loop would also pass on an image that has no opaque pixel.
    EXPECT_GT(opaque, 40);
}

TEST(WrappedText, LongWordsBreakInsideThemselvesInsteadOfOverflowing) {
    const AppTheme theme = buildDarkTheme();
    const WrappedText text{QStringLiteral("Supercalifragilisticexpialidocious earthquake"),
                           theme.text[TextRole::titleLarge].font};
    // A width of 10,000 is far more than the text needs, so this is the height of a single line.
    const qreal oneLine = text.height(10'000);
    // There is just one space, so breaking there alone gives two lines. More than two means that
    // the long word was split.
    EXPECT_GT(text.height(80), 2 * oneLine);
    EXPECT_LE(text.naturalWidth(80), 80);
    const WrappedText cjk{QStringLiteral("紧急地震速报（最终报）发布"),
                          theme.text[TextRole::titleLarge].font};
    // This text has no spaces at all, yet it must still wrap at the given width.
    EXPECT_GT(cjk.height(100), cjk.height(10'000));
    EXPECT_LE(cjk.naturalWidth(100), 100);
    // The canvas is left uncleared because only the height returned by draw is checked, not the
    // pixels.
    QImage canvas(200, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // draw and height must agree for the same width, or callers that reserve space by height would
    // clip the text or leave a gap.
    EXPECT_EQ(cjk.draw(painter, QRectF(0, 0, 100, 400), Qt::white), cjk.height(100));
}

TEST(ViewTheme, TheRootProvidesItsThemeToItsTree) {
    QWidget root;
    auto* child = new QWidget(&root);
    // With no theme provided, the lookup falls back to the default dark theme.
    EXPECT_EQ(viewTheme(*child)->colors.primary, buildDarkTheme(0).colors.primary);
    provideAppTheme(root, buildDarkTheme(2));
    // The child is asked again after the root got its theme, so the lookup has to see a theme
    // provided later.
    EXPECT_EQ(viewTheme(*child)->colors.primary, buildDarkTheme(2).colors.primary);
    // Makes sure that the two themes differ here; otherwise the check above would hold without any
    // lookup.
    EXPECT_NE(buildDarkTheme(2).colors.primary, buildDarkTheme(0).colors.primary);
}

TEST(ElidingText, ItsSizeHintHoldsTheWholeTextInThePaintedFont) {
    QWidget root;
    // Both label types get the root as parent, so the theme has to be in place before they are
    // built.
    provideAppTheme(root, buildDarkTheme());
    // Bold faces the system emboldens draw their last glyph a pixel past its advance.
    for (const QString& text : {QStringLiteral("Peak accel. PGA"), QStringLiteral("Peak 5.98 %g"),
                                QStringLiteral("最大加速度 PGA"), QStringLiteral("Wf")}) {
        for (const TextRole role : {TextRole::titleSmall, TextRole::labelSmall}) {
            for (const bool bold : {false, true}) {
                // Four texts, two roles, two weights and two line limits give 32 combinations,
                // each tried with both label types.
                for (const int maxLines : {1, 2}) {
                    SCOPED_TRACE(text.toStdString() + " role " + std::to_string(int(role)) +
                                 (bold ? " bold" : "") + " lines " + std::to_string(maxLines));
                    ClampedText clamped(text, role, ClampedText::Ink::normal, maxLines, &root);
                    clamped.setBold(bold);
                    // The label gets exactly the size it asked for. A hint even slightly too small
                    // would wrap or shorten the text, and shownLines would no longer equal the
                    // whole text.
                    clamped.resize(clamped.sizeHint());
                    EXPECT_EQ(clamped.shownLines(), QStringList{text});

                    // ClampedText finds its font from the role, but ElidedLabel uses the font it
                    // is given. The same font is built here by hand, and without bold it keeps the
                    // weight of the role.
                    QFont font = viewTheme(root)->text[role].font;
                    font.setWeight(bold ? QFont::Bold : font.weight());
                    ElidedLabel elided(text, maxLines, &root);
                    elided.setFont(font);
                    elided.resize(elided.sizeHint());
                    EXPECT_EQ(elided.shownLines(), QStringList{text});
                }
            }
        }
    }
}

}  // namespace
}  // namespace varnek
