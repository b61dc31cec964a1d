#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>

#include "support/virtual_clock.h"
#include "ui/detail/info_banner.h"
#include "ui/detail/round_button.h"
#include "ui/detail/thin_progress_bar.h"

namespace varnek {
namespace {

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
    clock.advance(400);
    EXPECT_NE(rendered(bar), before) << "the segment must move with the clock";

    bar.hide();
    EXPECT_FALSE(clock.msToNextTimer());
}

TEST(RoundButton, DisabledButtonTakesNoClickAndShowsItsLabel) {
    RoundButton button(QStringLiteral("my_location"), QStringLiteral("Fit to typhoon"));
    EXPECT_EQ(button.size(), QSize(RoundButton::kSize, RoundButton::kSize));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fit to typhoon"));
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

}  // namespace
}  // namespace varnek
