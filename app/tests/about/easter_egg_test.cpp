/*
 * Drives the hidden dialog's two halves: the trigger that counts taps and the dialog with its ride
 * and star scenes. A virtual clock supplies both the pauses between taps and the progress of the
 * ride, so nothing waits in real time. The fixture's helpers build each widget with that clock and
 * a callback that reads animationsOff, so a test can change the setting while the widget lives.
 * Texts are checked in English unless a test sets another language.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "support/interface_language.h"
#include "support/virtual_clock.h"
#include "ui/about/easter_egg_dialog.h"
#include "ui/about/easter_egg_trigger.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

class EasterEggTest : public ::testing::Test {
protected:
    testing::InterfaceLanguage english{QStringLiteral("en")};
    testing::VirtualClock clock;
    // Read through the callbacks below each time they are called, so a change reaches widgets that
    // already exist.
    bool animationsOff = false;

    std::unique_ptr<EasterEggTrigger> trigger() {
        auto made =
            std::make_unique<EasterEggTrigger>(clock, new QLabel(QStringLiteral("v2.5.47+86 LTS")),
                                               nullptr, [this] { return animationsOff; });
        // The trigger is never laid out by a parent here, so it gets its size by hand; the mouse
        // clicks at (5, 5) have to fall inside it.
        made->resize(made->sizeHint());
        return made;
    }

    std::unique_ptr<EasterEggDialog> dialog() {
        auto made = std::make_unique<EasterEggDialog>(clock, [this] { return animationsOff; });
        made->show();
        return made;
    }

    // Labels are looked up first, then buttons. The name must belong to one of the two, as the
    // button is used without a null check.
    static QString textOf(const QWidget& dialog, const char* name) {
        if (const auto* text = dialog.findChild<ClampedText*>(QString::fromLatin1(name))) {
            return text->text();
        }
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name))->text();
    }
};

// Taps with the pause before each (ms); the tap after which the dialog must be open, or 0.
TEST_F(EasterEggTest, SevenTapsWithoutAPauseOfTwoSecondsOpenTheDialog) {
    const struct {
        const char* name;
        std::vector<qint64> pauses;
        int opensAt;
    } cases[] = {
        {"seven quick", std::vector<qint64>(7, 300), 7},
        {"each just under the pause", std::vector<qint64>(7, 1999), 7},
        {"six, a pause, seven",
         [] {
             std::vector<qint64> pauses(13, 150);
             // Index 6 is the pause before the seventh tap. That tap starts a new series as number
             // one, so the thirteenth tap is the seventh of the series and opens the dialog.
             pauses[6] = 2100;
             return pauses;
         }(),
         13},
        {"six, two seconds, one",
         [] {
             std::vector<qint64> pauses(7, 150);
             // Exactly 2000 ms already breaks the series, while 1999 ms in the case above does
             // not.
             pauses[6] = 2000;
             return pauses;
         }(),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = trigger();
        for (size_t i = 0; i < c.pauses.size(); ++i) {
            clock.advance(c.pauses[i]);
            // Checked before each tap, so a dialog that opens too early fails at the tap that
            // caused it.
            ASSERT_EQ(shown->dialog(), nullptr) << "open before tap " << i + 1;
            QTest::mouseClick(shown.get(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_EQ(shown->dialog() != nullptr, c.opensAt != 0);
        if (c.opensAt == 0) {
            // The tap after the long pause is kept as the first of a new series, so the count is 1
            // and not 0.
            EXPECT_EQ(shown->tapCount(), 1);
        } else {
            // Opening the dialog uses up the taps, so the next series starts from nothing.
            EXPECT_EQ(shown->tapCount(), 0);
            delete shown->dialog();
        }
    }
}

TEST_F(EasterEggTest, EnterAndSpaceCountAsTapsAndLeavingForgetsThem) {
    auto shown = trigger();
    EXPECT_EQ(shown->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(shown->accessibleName(), QString());
    // Three rounds of two keys make six taps, one short of opening the dialog.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(shown.get(), Qt::Key_Return);
        QTest::keyClick(shown.get(), Qt::Key_Space);
    }
    EXPECT_EQ(shown->tapCount(), 6);
    // Qt sends a hide event only to a widget that was shown, so show() must come first for the
    // taps to be forgotten.
    shown->show();
    shown->hide();
    EXPECT_EQ(shown->tapCount(), 0);
    // Seven fresh taps are needed after the hide. Key_Enter is the keypad's key, distinct from the
    // Key_Return used above.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(shown.get(), Qt::Key_Enter);
    }
    ASSERT_NE(shown->dialog(), nullptr);
    delete shown->dialog();
}

TEST_F(EasterEggTest, TheStarButtonLightsTheWhaleAndStartsAgain) {
    auto shown = dialog();
    // The dialog starts with the ride; the star button is hidden until the scene is switched.
    shown->switchScene();
    EXPECT_EQ(textOf(*shown, "eggTitle"), QStringLiteral("Pocket night sky"));
    auto* star = shown->findChild<QPushButton*>(QStringLiteral("eggStar"));
    ASSERT_TRUE(star->isVisible());
    // The button's number is the count before the click, from 0 to 6, and the caption stays the
    // same until the seventh star is lit.
    for (int lit = 0; lit < 7; ++lit) {
        EXPECT_EQ(star->text(), QStringLiteral("Light a star (%1/7)").arg(lit));
        EXPECT_EQ(textOf(*shown, "eggCaption"), QStringLiteral("Light the stars one at a time."));
        star->click();
    }
    EXPECT_EQ(shown->litStars(), 7);
    EXPECT_EQ(star->text(), QStringLiteral("Look up again"));
    EXPECT_EQ(textOf(*shown, "eggCaption"),
              QStringLiteral("A little whale has swum into the night sky."));
    // With all seven lit, the same button clears the sky instead of lighting an eighth star.
    star->click();
    EXPECT_EQ(shown->litStars(), 0);
    EXPECT_EQ(star->text(), QStringLiteral("Light a star (0/7)"));
}

TEST_F(EasterEggTest, StarTextsFollowTheInterfaceLanguage) {
    const struct {
        const char* code;
        const char16_t* title;
        const char16_t* star;
    } cases[] = {{"zh", u"口袋里的星空", u"点亮一颗星（2/7）"},
                 {"ja", u"ポケットの夜空", u"星を灯す（2/7）"},
                 {"ko", u"주머니 속 밤하늘", u"별 밝히기 (2/7)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Replaces the fixture's English for this round and must be in place before the dialog is
        // made.
        testing::InterfaceLanguage language{QString::fromLatin1(c.code)};
        auto shown = dialog();
        shown->switchScene();
        shown->pressStar();
        shown->pressStar();
        EXPECT_EQ(textOf(*shown, "eggTitle"), QString::fromUtf16(c.title));
        EXPECT_EQ(textOf(*shown, "eggStar"), QString::fromUtf16(c.star));
    }
}

TEST_F(EasterEggTest, TheRideMovesOnlyWhileItsSceneShows) {
    auto shown = dialog();
    auto* switcher = shown->findChild<QPushButton*>(QStringLiteral("eggSwitch"));
    // The switch button names the scene it leads to, not the one on show.
    EXPECT_EQ(switcher->text(), QStringLiteral("Pocket night sky"));
    EXPECT_FALSE(shown->findChild<QPushButton*>(QStringLiteral("eggStar"))->isVisible());
    EXPECT_TRUE(shown->rideRunning());
    clock.advance(750);
    // A cycle lasts 3000 ms, so 750 ms is a quarter of it.
    EXPECT_NEAR(shown->ridePhase(), 0.25, 0.01);

    switcher->click();
    EXPECT_FALSE(shown->rideRunning());
    // Time spent in the other scene must not count. If it did, the last phase check would see 4750
    // ms, or about 0.58 of a cycle, instead of 0.25.
    clock.advance(1000);
    EXPECT_NEAR(shown->ridePhase(), 0.25, 0.01);
    EXPECT_EQ(switcher->text(), QStringLiteral("Pelican on wheels"));

    switcher->click();
    EXPECT_TRUE(shown->rideRunning());
    clock.advance(3000);  // one whole cycle comes back to the same picture
    EXPECT_NEAR(shown->ridePhase(), 0.25, 0.01);

    // When the desktop asks for stillness the ride stops at the next change of environment
    // and does not start with the scene.
    animationsOff = true;
    QEvent themeChange(QEvent::ThemeChange);
    // sendEvent delivers before it returns, so the ride's state can be checked on the next line
    // without running the event loop.
    QCoreApplication::sendEvent(shown.get(), &themeChange);
    EXPECT_FALSE(shown->rideRunning());
    // Two switches lead to the stars and back, so the ride's scene is on show again and only the
    // setting keeps it still.
    shown->switchScene();
    shown->switchScene();
    EXPECT_FALSE(shown->rideRunning());

    // Animations are allowed again, but a hidden dialog must not start its ride on a change of
    // environment.
    animationsOff = false;
    shown->hide();
    QCoreApplication::sendEvent(shown.get(), &themeChange);
    EXPECT_FALSE(shown->rideRunning());
}

TEST_F(EasterEggTest, ThePictureIsAnImageNamedAfterItsScene) {
    auto shown = dialog();
    auto* picture = shown->findChild<EasterEggPicture*>(QStringLiteral("eggPicture"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Pelican on wheels"));
    shown->switchScene();
    // The interface obtained before the switch is asked again, so the name has to follow the
    // current scene rather than the one at creation.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Pocket night sky"));
    EXPECT_EQ(picture->width(), 2 * picture->height());

    for (const char* name : {"eggStar", "eggSwitch", "eggClose"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(shown->findChild<QPushButton*>(QString::fromLatin1(name))->focusPolicy(),
                  Qt::StrongFocus);
    }
    shown->findChild<QPushButton*>(QStringLiteral("eggClose"))->click();
    EXPECT_FALSE(shown->isVisible());
}

}  // namespace
}  // namespace varnek
