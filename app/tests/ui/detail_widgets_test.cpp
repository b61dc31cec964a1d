/*
 * Drives the small building-block widgets directly, without a page around them, and checks what
 * they paint, what they signal and when they tick. Looks are judged by painting a widget into an
 * image before and after a change and comparing the two, while taps go through simulated mouse
 * clicks counted by signal spies. The chip and the segmented control share one rule: a tap is
 * reported, but the selection moves only when the caller sets it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>

#include "support/virtual_clock.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/info_banner.h"
#include "ui/detail/round_button.h"
#include "ui/detail/segmented_control.h"
#include "ui/detail/thin_progress_bar.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/pressable.h"

namespace varnek {
namespace {

// The transparent fill matters because a new QImage holds uninitialised memory. Without it, pixels
// the widget leaves unpainted could differ between two calls and make an image comparison pass or
// fail by chance.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

using testing::VirtualClock;

TEST(ThinProgressBar, SweepsOnTheClockOnlyWhileShown) {
    VirtualClock clock;
    ThinProgressBar bar(clock);
    bar.resize(300, ThinProgressBar::kHeight);
    EXPECT_FALSE(clock.msToNextTimer()) << "a hidden bar must not tick";

    bar.show();
    ASSERT_TRUE(clock.msToNextTimer());
    const QImage before = rendered(bar);
    // Virtual time moves by 400 ms here, so the second picture does not depend on how fast the
    // machine runs.
    clock.advance(400);
    EXPECT_NE(rendered(bar), before) << "the segment must move with the clock";

    bar.hide();
    EXPECT_FALSE(clock.msToNextTimer());
}

TEST(RoundButton, DisabledButtonTakesNoClickAndShowsItsLabel) {
    RoundButton button(QStringLiteral("my_location"), QStringLiteral("Fit to typhoon"));
    EXPECT_EQ(button.size(), QSize(RoundButton::kSize, RoundButton::kSize));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fit to typhoon"));
    // Taken while the button is still enabled, as the reference for the faded picture.
    const QImage enabled = rendered(button);
    button.setEnabled(false);
    EXPECT_NE(rendered(button), enabled) << "a disabled icon is drawn faded";

    QSignalSpy clicks(&button, &RoundButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(InfoBanner, ShowsAFeedTextAsPlainText) {
    const QString text = QStringLiteral("<b>TAPAH</b> &amp; 热带低压");
    InfoBanner banner(text);
    const QLabel* label = banner.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner.text(), text);
}

TEST(Pill, FillsWithAFaintShadeOfItsColour) {
    Pill pill(QStringLiteral("Active"), QColor(0x2E, 0x7D, 0x32));
    pill.resize(pill.sizeHint());
    QImage image(pill.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    pill.render(&image, {}, {}, QWidget::DrawChildren);  // the pill alone, without a window behind
    // A pixel inside the border, away from the text: the colour at 15 % over nothing.
    const QColor inside = image.pixelColor(3, image.height() / 2);
    // 15 % of 255 is 38.25, stored as 38, which reads back as 0.149, so the tolerance covers 8-bit
    // rounding.
    EXPECT_NEAR(inside.alphaF(), 0.15, 0.02);
    // At alpha 38, one premultiplied step of green is worth 255 / 38, about 6.7 levels, so
    // rounding can shift the restored value by about 3.4.
    EXPECT_NEAR(inside.green(), 0x7D, 4);  // rounding of the faint alpha
}

TEST(ChoiceChip, ReportsEveryTapAndLeavesTheSelectionToItsPage) {
    ChoiceChip chip(QStringLiteral("Himawari (JMA)"));
    chip.resize(chip.sizeHint());
    chip.setSelected(true);
    const QImage selected = rendered(chip);
    QSignalSpy clicks(&chip, &ChoiceChip::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2) << "tapping the chosen chip again still reports";
    EXPECT_TRUE(chip.isSelected());
    chip.setSelected(false);
    EXPECT_NE(rendered(chip), selected);

    // Measured after deselecting, so that the dot is the one thing that differs between the two
    // size hints.
    const int plainWidth = chip.sizeHint().width();
    chip.setDot(Qt::red);
    EXPECT_GT(chip.sizeHint().width(), plainWidth) << "the dot takes room before the label";
}

TEST(SegmentedControl, PickingReportsTheSegmentWithoutMovingTheSelection) {
    SegmentedControl control(
        {QStringLiteral("None"), QStringLiteral("Satellite"), QStringLiteral("Radar")});
    control.resize(360, SegmentedControl::kHeight);
    control.show();
    EXPECT_EQ(control.selected(), 0);
    QSignalSpy picks(&control, &SegmentedControl::picked);
    const auto segments = control.findChildren<Pressable*>();
    ASSERT_EQ(segments.size(), 3);
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the first column
    // after it.
    EXPECT_EQ(segments[1]->x(), segments[0]->geometry().right() + 1) << "no gap between segments";
    QTest::mouseClick(segments[2], Qt::LeftButton);
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks[0][0].toInt(), 2);
    EXPECT_EQ(control.selected(), 0) << "the page, not the tap, moves the selection";

    control.setSelected(2);
    EXPECT_EQ(control.selected(), 2);
    // Three segments make 0 to 2 the valid indexes, so 7 must leave the earlier choice of 2 in
    // place.
    control.setSelected(7);
    EXPECT_EQ(control.selected(), 2) << "an index past the end is ignored";
}

}  // namespace
}  // namespace varnek
