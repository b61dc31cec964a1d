/*
 * Runs a WaveCountdownCard against a virtual device clock and checks its texts, colours and
 * visibility. The fixture stores a home point in the settings, starts the clock at the quake's
 * origin and leaves the card without an event. Tests feed events through earthquakeProvider,
 * change settings or cloud policy, and move to an instant near an arrival with tickTo(). Expected
 * instants come from WaveArrival with the same home and epicentre, so assertions are placed
 * relative to P or S and do not repeat travel times as literals.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <chrono>

#include "clock/iso_time.h"
#include "config/settings.h"
#include "l10n/app_localizations_delegate.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/samples/bare_travel_state.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/cards/card_parts.h"
#include "ui/cards/wave_countdown.h"
#include "ui/widgets/view_theme.h"

namespace varnek::wave_countdown_test {
namespace {

using std::chrono::milliseconds;

// Home in Tokyo; the epicentre 100 km due north of it (0.904 degrees of latitude).
constexpr double kHomeLat = 35.0;
constexpr double kHomeLon = 139.5;
// Staying on the home meridian makes the distance depend on latitude alone, so dividing by the
// kilometres per degree gives 100 km without a cosine.
constexpr double kEpicentreLat = kHomeLat + 100.0 / 110.574;
const QString kOrigin = QStringLiteral("2024-01-01T03:00:00.000Z");

// Depth and magnitude are picked for their rounding: 10.5 km reads 11 and 6.27 reads 6.3. No
// maximum intensity is set, so the kind text alone marks this as a warning.
EarthquakeEvent warning() {
    return EarthquakeEvent{.id = QStringLiteral("eew-1"),
                           .originTime = kOrigin,
                           .latitude = kEpicentreLat,
                           .longitude = kHomeLon,
                           .depthKm = 10.5,
                           .magnitude = 6.27,
                           .source = QStringLiteral("JMA"),
                           .kind = QStringLiteral("警報"),
                           .isEew = true};
}

class WaveCountdownTest : public ::testing::Test {
protected:
    // Clock, language and home are set before the card exists, so its first state already has
    // them.
    WaveCountdownTest() {
        testing::useClock(scope, clock);
        setLanguage(QStringLiteral("zh"));
        scope.read(settingsProvider).update([](const Settings& s) {
            Settings next = s;
            // Coordinates are stored as text. The blanks here and around the name check that the
            // card trims what it reads.
            next.localLat = QStringLiteral(" 35.0 ");
            next.localLon = QStringLiteral("139.5");
            next.localName = QStringLiteral("  东京  ");
            return next;
        });
        card = std::make_unique<WaveCountdownCard>(scope, &root);
        root.resize(500, 300);
        root.show();
    }

    void setLanguage(const QString& code) {
        provideAppLocalizations(root, AppLocale{code, {}, {}});
    }

    // The same list fills both parameters, so the provider has no events beyond the active ones.
    void activate(const QList<EarthquakeEvent>& active) {
        scope.read(earthquakeProvider).update(active, active);
    }

    // Applies the change to a copy and hands the copy back, since the provider passes its current
    // settings as const.
    void changeSettings(const std::function<void(Settings&)>& change) {
        scope.read(settingsProvider).update([&](const Settings& s) {
            Settings next = s;
            change(next);
            return next;
        });
    }

    // Sets the device clock to `before` the wave's arrival and lets one tick pass.
    void tickTo(EpochMs instant) {
        // The wall clock is put one tick short of the instant, and the advance then covers that
        // tick. The card therefore recounts exactly at `instant`, which the checks at whole-second
        // limits rely on.
        clock.setWallMs(instant.time_since_epoch().count() - WaveCountdownCard::kTickMs);
        clock.advance(WaveCountdownCard::kTickMs);
    }

    // Works the arrival out apart from the card, from constants that match the fixture's settings.
    // The results can be dereferenced because origin and position are valid by construction.
    WaveArrival arrival() const {
        const EarthquakeEvent event = warning();
        return *WaveArrival::estimate({kHomeLat, kHomeLon},
                                      EpochMs(milliseconds(*iso_time::parse(kOrigin))),
                                      event.depthKm, event.latitude, event.longitude);
    }

    // Finds a label whether or not it is visible, so a hidden one still returns its text. Use
    // shown() to check visibility.
    QString text(const char* name) const {
        const auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // A name that finds no widget counts as not shown, so a false result covers both a hidden
    // widget and one that was never made.
    bool shown(const char* name) const {
        const auto* widget = card->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(card.get());
    }
    // Needs an existing label, unlike text() and shown().
    QColor colorOf(const char* name) const {
        return card->findChild<QLabel*>(QString::fromLatin1(name))
            ->palette()
            .color(QPalette::WindowText);
    }

    // Declared first and so destroyed last, which keeps it in place for the card's whole life as
    // well as for arrival().
    testing::BareTravelState bare;
    testing::LocalTimeZone zone{"JST-9"};
    testing::VirtualClock clock{1'704'078'000'000};  // 2024-01-01T03:00:00Z, the origin
    ProviderScope scope;
    QWidget root;
    std::unique_ptr<WaveCountdownCard> card;
};

TEST_F(WaveCountdownTest, CountsBothWavesDownToHomeAndThenCallsThemArrived) {
    activate({warning()});
    const WaveArrival expected = arrival();
    // Stops early if the constants no longer give 100 km, because the badge text and the timings
    // below rest on that distance.
    ASSERT_NEAR(expected.distanceKm, 100.0, 1e-6);
    EXPECT_TRUE(card->showsEvent());
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LE(card->maximumWidth(), 440);

    EXPECT_EQ(text("title"), QStringLiteral("地震波抵达"));
    EXPECT_EQ(text("subtitle"), QStringLiteral("  ·  到所在地"));
    EXPECT_FALSE(shown("drillBadge"));
    // The intensity in the middle comes from a model, so only the fixed start and the distance at
    // the end are compared.
    EXPECT_TRUE(text("estimateBadge").startsWith(QStringLiteral("预计震度 ")));
    EXPECT_TRUE(text("estimateBadge").endsWith(QStringLiteral(" · 100 km")));
    EXPECT_EQ(text("place"), QStringLiteral("东京"));
    EXPECT_EQ(text("quake"), QStringLiteral("M6.3 · 深 11 km"));
    EXPECT_EQ(text("pClock"), wave_countdown::clockText(expected.pArrival));
    // The clock starts at 12:00:00 local time, so this also says that S covers the 100 km in under
    // a minute.
    EXPECT_TRUE(text("sClock").startsWith(QStringLiteral("12:00:")));
    EXPECT_FALSE(shown("noLocation"));

    // 1.2 s before P: two seconds to wait; the tick follows the device clock.
    tickTo(expected.pArrival - milliseconds(1'200));
    EXPECT_EQ(text("pNumber"), QStringLiteral("2"));
    EXPECT_EQ(text("pUnit"), QStringLiteral("秒"));
    EXPECT_EQ(text("hint"), QStringLiteral("P 波 2 秒后抵达 · 请就近躲避"));
    EXPECT_EQ(colorOf("hint"), QColor(WaveCountdownCard::kWarningAccent));
    EXPECT_EQ(colorOf("pNumber"), QColor(WaveCountdownCard::kPColor));
    // Counted from the instant of the tick above, so both waves are measured against the same
    // moment.
    const qint64 sSeconds =
        wave_countdown::ceilSeconds(expected.sArrival - (expected.pArrival - milliseconds(1'200)));
    EXPECT_EQ(text("sNumber"), QString::number(sSeconds));
    EXPECT_TRUE(card->accessibleDescription().contains(text("hint")));
    EXPECT_TRUE(card->accessibleDescription().contains(QStringLiteral("P 波 2秒")));

    // Exactly 1'000 ms reads 1, not 2, as rounding up leaves whole seconds alone.
    tickTo(expected.pArrival - milliseconds(1'000));
    EXPECT_EQ(text("pNumber"), QStringLiteral("1"));

    // P in, S on its way.
    tickTo(expected.pArrival);
    // At a remainder of exactly zero the wave counts as arrived. The word takes the place of the
    // number, so the unit must go.
    EXPECT_EQ(text("pNumber"), QStringLiteral("已到达"));
    EXPECT_FALSE(shown("pUnit"));
    EXPECT_EQ(text("hint"),
              QStringLiteral("P 波已抵达 · S 波 %1 秒后到（最强摇晃）")
                  .arg(wave_countdown::ceilSeconds(expected.sArrival - expected.pArrival)));
    EXPECT_TRUE(card->accessibleDescription().contains(QStringLiteral("P 波 已到达")));

    tickTo(expected.sArrival + milliseconds(3'000));
    EXPECT_EQ(text("sNumber"), QStringLiteral("已到达"));
    EXPECT_EQ(text("hint"), QStringLiteral("主要摇晃已到达 · 留意余震与掉落物"));
    EXPECT_NE(colorOf("hint"), QColor(WaveCountdownCard::kWarningAccent));
    // The card stays for as long as the warning is active.
    EXPECT_TRUE(card->showsEvent());
}

TEST_F(WaveCountdownTest, EnglishTextsAndADrillInThePrimaryColour) {
    setLanguage(QStringLiteral("en"));
    EarthquakeEvent drill = warning();
    // The drill is not an early warning and its kind is that of a forecast. The primary colour
    // shows that the drill source decides the accent ahead of the kind.
    drill.isEew = false;
    drill.source = QStringLiteral("演练");
    drill.kind = QStringLiteral("予報");
    drill.magnitude = 6.0;
    activate({drill});
    ASSERT_TRUE(card->showsEvent());
    EXPECT_EQ(card->accent(), viewTheme(*card)->colors.primary);
    EXPECT_TRUE(shown("drillBadge"));
    EXPECT_EQ(text("drillBadge"), QStringLiteral("Drill"));
    EXPECT_EQ(text("subtitle"), QStringLiteral(" · To your location"));
    EXPECT_EQ(text("quake"), QStringLiteral("M6 · Depth 11 km"));
    // 4.5 s left rounds up to 5.
    tickTo(arrival().pArrival - milliseconds(4'500));
    EXPECT_EQ(text("hint"), QStringLiteral("P wave arrives in 5s · Take cover nearby"));
    EXPECT_EQ(text("pUnit"), QStringLiteral("s"));
    tickTo(arrival().sArrival);
    EXPECT_EQ(text("sNumber"), QStringLiteral("Arrived"));

    // A name made of blanks is empty after trimming and falls back to the generic word.
    changeSettings([](Settings& s) { s.localName = QStringLiteral("   "); });
    EXPECT_EQ(text("place"), QStringLiteral("Location"));
}

TEST_F(WaveCountdownTest, AForecastIsAmberAndAWarningRed) {
    EarthquakeEvent forecast = warning();
    forecast.kind = QStringLiteral("予報");
    // The kind stays a forecast in both steps, so the intensity alone turns the card red. The
    // change falls between 4 and 5-.
    forecast.maxShindo = QStringLiteral("4");
    activate({forecast});
    EXPECT_EQ(card->accent(), QColor(WaveCountdownCard::kForecastAccent));
    forecast.maxShindo = QStringLiteral("5-");
    activate({forecast});
    EXPECT_EQ(card->accent(), QColor(WaveCountdownCard::kWarningAccent));
}

TEST_F(WaveCountdownTest, WithoutAHomePointOnlyTheNoLocationTextShows) {
    // A latitude of 91 is out of range and counts as no home point. The card still shows for the
    // event, so the user learns why there is no countdown.
    changeSettings([](Settings& s) { s.localLat = QStringLiteral("91"); });
    activate({warning()});
    ASSERT_TRUE(card->showsEvent());
    EXPECT_TRUE(shown("noLocation"));
    EXPECT_EQ(text("noLocation"),
              QStringLiteral("尚未设置所在地 —— 设置 → 所在地，可在地图上直接标点"));
    EXPECT_FALSE(shown("estimateBadge"));
    EXPECT_FALSE(shown("hint"));
    EXPECT_FALSE(shown("pNumber"));
    EXPECT_EQ(text("title"), QStringLiteral("地震波抵达"));

    // The event is not sent again: correcting the setting has to bring the countdown back for the
    // one already active.
    changeSettings([](Settings& s) { s.localLat = QStringLiteral("35"); });
    EXPECT_FALSE(shown("noLocation"));
    EXPECT_TRUE(shown("hint"));
}

TEST_F(WaveCountdownTest, GoesAwayWithTheEventOrTheSwitches) {
    activate({warning()});
    ASSERT_TRUE(card->showsEvent());
    const int shownHeight = card->sizeHint().height();
    EXPECT_GT(shownHeight, 0);

    EarthquakeEvent cancelled = warning();
    // Keeps the id of the event on show, so the card must react to the flag and not to a new
    // event.
    cancelled.cancelled = true;
    activate({cancelled});
    EXPECT_FALSE(card->showsEvent());
    EXPECT_FALSE(shown("frame"));
    // A height of zero keeps an absent card from taking up room in a layout.
    EXPECT_EQ(card->sizeHint().height(), 0);

    activate({warning()});
    EXPECT_TRUE(card->showsEvent());
    // From here on the event stays active while the setting and then the cloud policy change. Each
    // is enough to hide the card, and undoing it must bring the card back without a new event.
    changeSettings([](Settings& s) { s.showWaveCountdown = false; });
    EXPECT_FALSE(card->showsEvent());
    changeSettings([](Settings& s) { s.showWaveCountdown = true; });
    EXPECT_TRUE(card->showsEvent());

    scope.read(cloudProvider)
        .setState(CloudState{.policy = {.disabledFeatures = {QStringLiteral("countdown")}}});
    EXPECT_FALSE(card->showsEvent());
    scope.read(cloudProvider).setState(CloudState{});
    EXPECT_TRUE(card->showsEvent());

    activate({});
    EXPECT_FALSE(card->showsEvent());
}

TEST_F(WaveCountdownTest, ACardThatComesBackCountsFromTheClockOfThatMoment) {
    const WaveArrival expected = arrival();
    // Hidden while the clock runs on: no tick moves the countdown.
    clock.setWallMs((expected.pArrival - milliseconds(30'000)).time_since_epoch().count());
    activate({});
    clock.advance(5 * WaveCountdownCard::kTickMs);
    // Shown again: counted from now at once, not from the last tick.
    activate({warning()});
    // Five ticks after the 30 s mark leave 25 s, which holds while five ticks come to about five
    // seconds. A count kept from before the pause would still read 30. No tick runs between the
    // activation and this check, so the number must be set at once.
    EXPECT_EQ(text("pNumber"), QStringLiteral("25"));
}

}  // namespace
}  // namespace varnek::wave_countdown_test
