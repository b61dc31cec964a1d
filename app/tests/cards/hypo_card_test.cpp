/*
 * Drives a HypoCard on a virtual clock and reads back what it renders through its named labels.
 * The fixture builds the card inside a 400×400 root widget, with the Chinese locale and a UTC+9
 * zone already in place. Tests push estimates into hypoProvider, move time forward with the clock,
 * and then look at the card's current body, which changes as the card rotates. Time moves only
 * when a test advances it, so a switch is checked after one rotation period plus settle(), or
 * after a click or key plus settle().
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include "config/settings.h"
#include "l10n/app_localizations_delegate.h"
#include "state/settings_provider.h"
#include "state/sources/hypo_provider.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/cards/hypo_card.h"
#include "ui/cards/hypo_card_body.h"

namespace varnek::hypo_card_test {
namespace {

constexpr qint64 kPeriodMs = 6'000;
// This is 2024-01-01T03:00:00Z, held in UTC so that the local zone a test installs changes the
// displayed text but not the instant.
const QDateTime kSolve = QDateTime::fromMSecsSinceEpoch(1'704'078'000'000, Qt::UTC);

// Values are chosen so that rounding shows in the texts: 12.4 km reads 12, magnitude 4.56 reads
// 4.6, detection 0.876 reads 88% and a gap of 84.6 reads 85°. The origin lies 10 s before the
// solve. detectedAfterMs moves only the first detection, which falls 8 s before the solve at 0 and
// 6 s before it at 2'000. Siblings stay unset, so the result stands for a single event.
HypoEstimate estimate(const QString& id, qint64 detectedAfterMs) {
    return HypoEstimate{.lat = 35.6812,
                        .lon = 139.7671,
                        .depthKm = 12.4,
                        .originTime = kSolve.addSecs(-10),
                        .rmsS = 0.123,
                        .pickCount = 7,
                        .estimatedAt = kSolve,
                        .gapDeg = 84.6,
                        .sLikeCount = 2,
                        .reportNum = 3,
                        .id = id,
                        .updatedAt = kSolve,
                        .magnitude = 4.56,
                        .inliers = 5,
                        .outliers = 2,
                        .depthSpreadKm = 10,
                        .score = 72,
                        .detection = 0.876,
                        .horizErrKm = 3.4,
                        .neff = 5.6,
                        .firstDetectedAt = kSolve.addMSecs(-8'000 + detectedAfterMs)};
}

class HypoCardTest : public ::testing::Test {
protected:
    // The clock, scope and root are members, so they exist before this body runs. The clock and
    // locale are installed before the card is built, so whatever the card sets up in its
    // constructor already finds them.
    HypoCardTest() {
        testing::useClock(scope, clock);
        provideAppLocalizations(root, AppLocale{QStringLiteral("zh"), {}, {}});
        card = std::make_unique<HypoCard>(scope, kPeriodMs, &root);
        // The card is 252 wide when it shows an estimate, so 400 leaves free space beside it for
        // the pointer.
        root.resize(400, 400);
        root.show();
        // The pointer rests off the card, so only the tests that hover it pause the rotation.
        QTest::mouseMove(&root, QPoint(395, 395));
    }

    // Passing std::nullopt takes the estimate away, which empties the card.
    void publish(std::optional<HypoEstimate> value) {
        scope.read(hypoProvider).setState(std::move(value));
    }

    // The main estimate has the most picks; the card still orders by detection.
    void publishThree() {
        // The detection times fall 7, 6 and 5 s before the solve for 1:1, 2:2 and 3:3. The main
        // estimate is therefore second in detection order, and the siblings are listed in reverse,
        // so neither the main role nor the list order can produce the expected sequence.
        HypoEstimate main = estimate(QStringLiteral("hyp:live:2:2"), 2'000);
        main.siblings = {estimate(QStringLiteral("hyp:live:3:3"), 3'000),
                         estimate(QStringLiteral("hyp:live:1:1"), 1'000)};
        publish(main);
    }

    // Asks for the body on each call because a rotation swaps it. A missing body or label yields a
    // marker text instead of a null dereference, so a failed comparison prints the reason.
    QString text(const char* name) const {
        if (!card->body()) {
            return QStringLiteral("<no body>");
        }
        const auto* label = card->body()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Needs a body on show. Visibility is taken relative to the body, so the state of the windows
    // around it does not matter.
    bool counterShown() const {
        return card->body()
            ->findChild<QLabel*>(QStringLiteral("counter"))
            ->isVisibleTo(card->body());
    }
    QString shownId() const { return card->body() ? card->body()->estimateId() : QString(); }
    void click() { QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(20, 20)); }
    // One frame more than the transition lets a frame fall at or after its end, even if the
    // transition is not a whole number of frames.
    void settle() { clock.advance(HypoCard::kTransitionMs + HypoCard::kFrameMs); }

    // POSIX zone strings count west as positive, so JST-9 means UTC+9.
    testing::LocalTimeZone zone{"JST-9"};
    testing::VirtualClock clock;
    ProviderScope scope;
    QWidget root;
    // Declared last so that it is destroyed first, while the root, scope and clock it was built
    // with still exist.
    std::unique_ptr<HypoCard> card;
};

TEST_F(HypoCardTest, ShowsOneEstimateWithoutCounterOrRotation) {
    EXPECT_EQ(card->size(), QSize(0, 0));
    publish(estimate(QStringLiteral("hyp:live:1:1"), 0));
    ASSERT_TRUE(card->body());
    EXPECT_EQ(card->width(), 252);
    EXPECT_GT(card->height(), 0);
    EXPECT_FALSE(counterShown());
    EXPECT_EQ(text("title"), QStringLiteral("揺れ検知 HYP"));
    EXPECT_EQ(text("report"), QStringLiteral("    · 第 3 报"));
    EXPECT_EQ(text("quality"), QStringLiteral("质量A"));
    // The clock time is that of the solve, 03:00Z plus nine hours. The origin, 10 s earlier, would
    // read 11:59:50.
    EXPECT_EQ(text("time"), QStringLiteral("2024-01-01 12:00:00 (+9)"));
    EXPECT_EQ(text("depth"), QStringLiteral("深 12 km"));
    EXPECT_EQ(text("magnitude"), QStringLiteral(" / M 4.6"));
    EXPECT_EQ(text("stations"), QStringLiteral("7 站检知"));
    EXPECT_EQ(text("position"), QStringLiteral("lat: 35.681  lon: 139.767"));
    EXPECT_EQ(text("eventId"), QStringLiteral("eventId: hyp:live:1:1"));
    EXPECT_EQ(text("scores"), QStringLiteral("loc 72 · det 88% · ±3km"));
    EXPECT_EQ(text("diagnostics"), QStringLiteral("rms 0.12s · gap 85° · Neff 6"));
    EXPECT_EQ(text("inliers"), QStringLiteral("内点 5/7     外点 2"));
    EXPECT_EQ(text("quiet"), QStringLiteral("S-like: 2   quiet: 0"));
    // 10 s from origin to the solve.
    EXPECT_EQ(text("pFront"), QStringLiteral(" P 67km"));
    EXPECT_EQ(text("sFront"), QStringLiteral(" S 39km"));

    // Three periods and a click would each move a card with several estimates. With a single one
    // neither may start a transition.
    clock.advance(3 * kPeriodMs);
    click();
    EXPECT_EQ(shownId(), QStringLiteral("hyp:live:1:1"));
    EXPECT_FALSE(card->inTransition());
}

TEST_F(HypoCardTest, ThreeEstimatesRotateInDetectionOrder) {
    publishThree();
    EXPECT_EQ(text("counter"), QStringLiteral("1/3"));
    EXPECT_EQ(shownId(), QStringLiteral("hyp:live:1:1"));
    QStringList seen;
    // Three steps from 1/3 cover both advances and the wrap from the last estimate back to the
    // first.
    for (int i = 0; i < 3; ++i) {
        clock.advance(kPeriodMs);
        settle();
        seen << text("counter") + QLatin1Char(' ') + shownId();
    }
    EXPECT_EQ(seen, (QStringList{"2/3 hyp:live:2:2", "3/3 hyp:live:3:3", "1/3 hyp:live:1:1"}));
}

TEST_F(HypoCardTest, TheNextEstimateSlidesInWhileTheLastOneLeaves) {
    publishThree();
    click();
    ASSERT_TRUE(card->inTransition());
    // body() is the incoming estimate from the moment the transition starts, not once it has
    // ended.
    EXPECT_EQ(shownId(), QStringLiteral("hyp:live:2:2"));
    clock.advance(HypoCard::kTransitionMs / 2);
    ASSERT_TRUE(card->inTransition());
    // Half way through, the incoming body is still below its place.
    EXPECT_GT(card->body()->y(), 0);
    settle();
    EXPECT_FALSE(card->inTransition());
    EXPECT_EQ(card->body()->y(), 0);

    // A renewed estimate of the event on show replaces it in place.
    HypoEstimate main = estimate(QStringLiteral("hyp:live:2:2"), 2'000);
    main.reportNum = 4;
    main.siblings = {estimate(QStringLiteral("hyp:live:1:1"), 1'000)};
    publish(main);
    EXPECT_FALSE(card->inTransition());
    EXPECT_EQ(text("counter"), QStringLiteral("2/2"));
    EXPECT_EQ(text("report"), QStringLiteral("    · 第 4 报"));
}

TEST_F(HypoCardTest, HoverHoldsTheRotationAndAClickOrKeyStillAdvances) {
    publishThree();
    // The enter event is sent straight to the card, so the pause does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(card.get(), &enter);
    EXPECT_TRUE(card->paused());
    // Eighteen seconds would be enough for three switches if hovering did not hold the rotation.
    clock.advance(3 * kPeriodMs);
    EXPECT_EQ(text("counter"), QStringLiteral("1/3"));

    click();
    settle();
    EXPECT_EQ(text("counter"), QStringLiteral("2/3"));
    QTest::keyClick(card.get(), Qt::Key_Space);
    settle();
    EXPECT_EQ(text("counter"), QStringLiteral("3/3"));
    QTest::keyClick(card.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(text("counter"), QStringLiteral("1/3"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card.get(), &leave);
    EXPECT_FALSE(card->paused());
    clock.advance(kPeriodMs);
    settle();
    EXPECT_EQ(text("counter"), QStringLiteral("2/3"));
}

TEST_F(HypoCardTest, AnEstimateThatIsGoneGivesWayToTheFirst) {
    publishThree();
    click();
    // This click arrives while the first transition is still running and must count too, going
    // from 1:1 over 2:2 to 3:3.
    click();
    settle();
    ASSERT_EQ(shownId(), QStringLiteral("hyp:live:3:3"));
    HypoEstimate main = estimate(QStringLiteral("hyp:live:2:2"), 2'000);
    main.siblings = {estimate(QStringLiteral("hyp:live:1:1"), 1'000)};
    // The shown 3:3 is gone. The card falls back to the earliest detected estimate, 1:1, and not
    // to the main one, 2:2.
    publish(main);
    settle();
    EXPECT_EQ(shownId(), QStringLiteral("hyp:live:1:1"));
    EXPECT_EQ(text("counter"), QStringLiteral("1/2"));

    publish(std::nullopt);
    EXPECT_FALSE(card->body());
    EXPECT_EQ(card->size(), QSize(0, 0));
    publish(main);
    EXPECT_TRUE(card->body());
    // The estimate stays published here, so the switch alone has to collapse the card.
    scope.read(settingsProvider).update([](const Settings& s) {
        Settings next = s;
        next.hypoEnabled = false;
        return next;
    });
    EXPECT_EQ(card->size(), QSize(0, 0));
}

TEST_F(HypoCardTest, DepthErrorMagnitudeAndFlags) {
    HypoEstimate uncertain = estimate(QStringLiteral("hyp:live:1:1"), 0);
    // The error shown is half the spread, so 40 gives ±20. The limit is inclusive: 39.9 below
    // drops both the ± and the uncertain-depth flag.
    uncertain.depthSpreadKm = 40;
    uncertain.magnitude.reset();
    uncertain.oneSided = true;
    uncertain.quietUsed = true;
    uncertain.quietCount = 4;
    uncertain.score = 30;
    publish(uncertain);
    EXPECT_EQ(text("depth"), QStringLiteral("深 12±20 km"));
    EXPECT_EQ(text("magnitude"), QStringLiteral(" / M ≈ —"));
    // Compared with another label instead of a fixed colour, so the check holds whatever colours
    // the theme uses.
    EXPECT_EQ(card->body()
                  ->findChild<QLabel*>(QStringLiteral("magnitude"))
                  ->palette()
                  .color(QPalette::WindowText),
              card->body()
                  ->findChild<QLabel*>(QStringLiteral("report"))
                  ->palette()
                  .color(QPalette::WindowText));
    EXPECT_EQ(text("inliers"), QStringLiteral("内点 5/7     外点 2     · 单侧覆盖     · 深度不定"));
    EXPECT_EQ(text("quiet"), QStringLiteral("S-like: 2   quiet: 4     · 着未着"));
    EXPECT_EQ(text("quality"), QStringLiteral("质量C"));

    uncertain.depthSpreadKm = 39.9;
    uncertain.oneSided = false;
    // With no outliers their whole part disappears instead of reading 0. The 7 stays, which shows
    // it is the pick count and not inliers plus outliers, as that would now be 5.
    uncertain.outliers = 0;
    publish(uncertain);
    EXPECT_EQ(text("depth"), QStringLiteral("深 12 km"));
    EXPECT_EQ(text("inliers"), QStringLiteral("内点 5/7"));
}

TEST_F(HypoCardTest, EnglishTexts) {
    // Replaces the fixture's locale after the card was built but before its first body, so the
    // card may not keep the language it was constructed with.
    provideAppLocalizations(root, AppLocale{QStringLiteral("en"), {}, {}});
    publish(estimate(QStringLiteral("hyp:live:1:1"), 0));
    EXPECT_EQ(text("title"), QStringLiteral("Shake detection HYP"));
    EXPECT_EQ(text("report"), QStringLiteral(" · Report 3"));
    EXPECT_EQ(text("quality"), QStringLiteral("Quality A"));
    EXPECT_EQ(text("depth"), QStringLiteral("Depth 12 km"));
    EXPECT_EQ(text("stations"), QStringLiteral("7 stations detected"));
    EXPECT_EQ(text("inliers"), QStringLiteral("Inliers 5/7 Outliers 2"));
}

TEST_F(HypoCardTest, TheTimeCarriesTheWholeHoursOfItsZone) {
    struct Case {
        const char* zone;
        const char* shown;
    };
    // The offset is cut toward zero: +5:30 shows +5, and -3:30 shows -3, not -4. The clock time
    // keeps the half hour, so 03:00Z becomes 23:30 on the previous day in the second case.
    const Case cases[] = {{"IST-5:30", "2024-01-01 08:30:00 (+5)"},
                          {"NST3:30", "2023-12-31 23:30:00 (-3)"},
                          {"UTC0", "2024-01-01 03:00:00 (+0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Set before the publish, so the text made for this estimate uses the zone of the case.
        testing::LocalTimeZone local(c.zone);
        publish(estimate(QStringLiteral("hyp:live:1:1"), 0));
        EXPECT_EQ(text("time"), QString::fromLatin1(c.shown));
    }
}

}  // namespace
}  // namespace varnek::hypo_card_test
