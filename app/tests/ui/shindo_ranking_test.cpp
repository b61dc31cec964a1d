/*
 * Checks the station ranking from its pure functions up to the live card. Order, height fitting
 * and row texts are tested on hand-made stations. The card tests put stations and settings into
 * the providers of a scope and read back the rows, the count and the visibility that the card
 * derives from them, with commits both before and after the card is built. Clicks, keys and hover
 * events are then sent to the rows, and their effect is read from the map viewport or the hover
 * index.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

#include "config/settings.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"
#include "support/interface_language.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/shindo_ranking.h"
#include "ui/shindo/shindo_ranking_row.h"
#include "ui/text_layout/elided_label.h"

namespace varnek::shindo_ranking_test {

// Places the station at latitude 35.0 and longitude 139.0, which the click test relies on for its
// second row. Without the optional arguments the station has no acceleration and an empty name.
Station reading(const QString& id, std::optional<double> shindo, std::optional<double> pga = {},
                const QString& name = {}) {
    Station station;
    station.id = id;
    station.name = name;
    station.lat = 35.0;
    station.lon = 139.0;
    station.shindo = shindo;
    station.pga = pga;
    return station;
}

QStringList idsOf(const QList<Station>& stations) {
    QStringList ids;
    for (const Station& station : stations) {
        ids.append(station.id);
    }
    return ids;
}

TEST(ShindoRankingRank, OrdersByIntensityThenAccelerationThenIdentifier) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // "weak" has 900 gal yet comes last, since intensity is compared first, and "below" is cut by
    // the minimum of 0.5. "nan-pga" and "no-pga" tie on everything but the identifier, where "na"
    // sorts before "no".
    const QList<Station> stations{
        reading("b", 4.2, 120.0),
        reading("no-pga", 4.2),
        reading("a", 4.2, 120.0),
        reading("weak", 1.0, 900.0),
        reading("strong", 5.1),
        reading("nan", nan, 500.0),
        reading("none", std::nullopt, 800.0),
        reading("nan-pga", 4.2, nan),
        reading("below", 0.4),
    };
    // Equal intensity: 120 gal before none; equal acceleration: by identifier.
    // A reading without a finite intensity never ranks; NaN acceleration counts as none.
    EXPECT_EQ(idsOf(ShindoRanking::rank(stations, 0.5)),
              (QStringList{"strong", "a", "b", "nan-pga", "no-pga", "weak"}));
}

TEST(ShindoRankingRank, KeepsTheStrongestFifteen) {
    QList<Station> stations;
    for (int i = 0; i < 20; ++i) {
        // Intensity rises by 0.3 a station, from 0 for s00 to 5.7 for s19. With fifteen places s00
        // to s04 drop out, which leaves s05 last.
        stations.append(reading(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), i * 0.3));
    }
    const QList<Station> ranked = ShindoRanking::rank(stations, 0);
    ASSERT_EQ(ranked.size(), ShindoRanking::kMaxEntries);
    EXPECT_EQ(ranked.front().id, QStringLiteral("s19"));
    EXPECT_EQ(ranked.back().id, QStringLiteral("s05"));
}

TEST(ShindoRankingFit, HeightAndRowsFollowTheAvailableHeight) {
    // Pairs an available height with the expected card height and row count. A missing or infinite
    // height gives the full 460 with 15 rows, and 0 gives the same 120 with 4 rows as 200 does, so
    // the result is bounded at both ends.
    const std::vector<std::pair<std::optional<double>, ShindoRanking::Fit>> cases{
        {390.0, {238, 9}},
        {std::nullopt, {460, 15}},
        {std::numeric_limits<double>::infinity(), {460, 15}},
        {200.0, {120, 4}},
        {2000.0, {460, 15}},
        {0.0, {120, 4}},
    };
    for (const auto& [available, fit] : cases) {
        // The -1 marks the missing height in the trace only; fitFor gets the optional itself.
        SCOPED_TRACE(available.value_or(-1));
        EXPECT_EQ(ShindoRanking::fitFor(available), fit);
    }
}

class ShindoRankingCard : public ::testing::Test {
protected:
    void setStations(const QList<Station>& stations) {
        scope.read(earthquakeProvider).setStations(stations);
    }
    // The updater returns a whole replacement, so the change is made on a copy and settings a test
    // does not name keep their values.
    void setSettings(const std::function<void(Settings&)>& change) {
        scope.read(settingsProvider).update([&](const Settings& current) {
            Settings next = current;
            change(next);
            return next;
        });
    }
    // Searched anew at each call, because the number of rows changes with stations, settings and
    // height. Tests read the result as rank order, strongest first.
    QList<ShindoRankingRow*> rows(const ShindoRanking& ranking) const {
        return ranking.findChildren<ShindoRankingRow*>();
    }
    QString countText(const ShindoRanking& ranking) const {
        return ranking.findChild<QLabel*>(QStringLiteral("rankingCount"))->text();
    }

    testing::InterfaceLanguage english{QStringLiteral("en")};
    // Cards are local to the tests, so they go before the scope they read from and the host that
    // is their parent.
    ProviderScope scope;
    QWidget host;
};

TEST_F(ShindoRankingCard, CountsEveryQualifyingStationAndShowsAtMostFifteenRows) {
    QList<Station> stations;
    for (int i = 0; i < 20; ++i) {
        // All twenty intensities, 1.0 to 2.9, qualify. "silent" has an acceleration but no
        // intensity, so the count stays at 20, while the rows stop at 15.
        stations.append(reading(QStringLiteral("st%1").arg(i), 1.0 + i * 0.1));
    }
    stations.append(reading("silent", std::nullopt, 10.0));
    setStations(stations);
    ShindoRanking ranking(scope, {}, &host);
    EXPECT_EQ(countText(ranking), QStringLiteral("20 stations"));
    EXPECT_EQ(rows(ranking).size(), 15);
    EXPECT_FALSE(ranking.isHidden());
    EXPECT_EQ(ranking.width(), ShindoRanking::kWidth);
}

TEST_F(ShindoRankingCard, MinimumComesFromTheSettingsAndNegativeActsAsZero) {
    // Against a floor of 0 the reading of -0.4 drops out and two remain; a minimum of -3 taken
    // literally would count three.
    setStations({reading("a", 3.0), reading("b", 1.9), reading("c", -0.4)});
    ShindoRanking ranking(scope, {}, &host);
    EXPECT_EQ(countText(ranking), QStringLiteral("2 stations"));  // default -3 acts as 0
    EXPECT_EQ(rows(ranking).size(), 2);

    // The existing card must follow the new minimum: 1.9 falls below 2.0 and leaves both the count
    // and the rows.
    setSettings([](Settings& s) { s.stationMinShindo = 2.0; });
    EXPECT_EQ(countText(ranking), QStringLiteral("1 stations"));
    ASSERT_EQ(rows(ranking).size(), 1);
    EXPECT_EQ(rows(ranking).front()->station().id, QStringLiteral("a"));

    setSettings([](Settings& s) { s.stationMinShindo = 5.0; });
    EXPECT_TRUE(ranking.isHidden());  // nothing ranked: nothing shown
}

TEST_F(ShindoRankingCard, HiddenWhileSwitchedOffAndFollowsEveryCommit) {
    // Switched off before the card is built, so the card has to follow the settings even while it
    // is hidden.
    setSettings([](Settings& s) { s.showShindoRanking = false; });
    setStations({reading("a", 3.0)});
    ShindoRanking ranking(scope, {}, &host);
    EXPECT_TRUE(ranking.isHidden());

    setSettings([](Settings& s) { s.showShindoRanking = true; });
    EXPECT_FALSE(ranking.isHidden());
    // With 4.0 the new station overtakes "a" and takes the first row; its 55.54 is shown with one
    // decimal.
    setStations({reading("a", 3.0), reading("b", 4.0, 55.54, "Sendai")});
    ASSERT_EQ(rows(ranking).size(), 2);
    EXPECT_EQ(rows(ranking)[0]->content().name, QStringLiteral("Sendai"));
    EXPECT_EQ(rows(ranking)[0]->content().acceleration, QStringLiteral("55.5"));
    EXPECT_EQ(rows(ranking)[1]->content().name, QStringLiteral("a"));  // no name: the id
}

TEST_F(ShindoRankingCard, AvailableHeightLimitsRowsAndCardHeight) {
    QList<Station> stations;
    for (int i = 0; i < 20; ++i) {
        stations.append(reading(QStringLiteral("st%1").arg(i), 2.0));
    }
    setStations(stations);
    ShindoRanking ranking(scope, {}, &host);
    // The number of rows must match the fit for 390 exactly, while the height is an upper limit
    // that a shorter card also meets.
    ranking.setAvailableHeight(390);
    EXPECT_EQ(rows(ranking).size(), 9);
    EXPECT_LE(ranking.height(), 238);
    ranking.setAvailableHeight(200);
    EXPECT_EQ(rows(ranking).size(), 4);
    EXPECT_LE(ranking.height(), 120);
    // Taking the limit away on the same card must bring back the rows that the smaller heights
    // removed.
    ranking.setAvailableHeight(std::nullopt);
    EXPECT_EQ(rows(ranking).size(), 15);
    EXPECT_LE(ranking.height(), 460);
}

TEST(ShindoRankingRowContent, BadgeAndAccelerationTexts) {
    struct Case {
        std::optional<double> shindo;
        std::optional<double> pga;
        QString code;
        QString label;
        QString accel;
    };
    // 0.2 and -0.4 both get the code "1-" with the label "0", while -0.6 gets no code and a dash,
    // so slightly negative readings still have a class. A missing acceleration is a long dash, but
    // a measured 0.0 is printed as a number.
    const std::vector<Case> cases{
        {0.2, std::nullopt, "1-", "0", "—"}, {-0.4, 3.04, "1-", "0", "3.0"},
        {4.6, 250.0, "5-", "5弱", "250.0"},  {5.2, 1.0, "5+", "5強", "1.0"},
        {6.7, 1024.0, "7", "7", "1024.0"},   {-0.6, 0.0, "", "-", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shindo.value_or(-99));
        // The index counts from zero and the shown rank from one, so 3 becomes "4".
        const RankingRowContent row = RankingRowContent::of(reading("id", c.shindo, c.pga), 3);
        EXPECT_EQ(row.rank, QStringLiteral("4"));
        EXPECT_EQ(row.classCode, c.code);
        EXPECT_EQ(row.badgeLabel, c.label);
        EXPECT_EQ(row.acceleration, c.accel);
    }
    const RankingRowContent lowest = RankingRowContent::of(reading("id", 0.2), 0);
    EXPECT_EQ(lowest.badgeFill, QColor(0x8CEBFF));  // the "1-" tone
    const RankingRowContent none = RankingRowContent::of(reading("id", -1.0), 0);
    EXPECT_EQ(none.badgeFill, QColor(0x666666));
    EXPECT_EQ(none.badgeText, QColor(Qt::white));
}

TEST_F(ShindoRankingCard, ClickOrEnterCentresTheMapAndZoomsInOnlyFromAWideView) {
    // Gets a place of its own, so that centring on it can be told from centring on "near". The
    // expected viewports below list longitude, latitude and zoom.
    Station far = reading("far", 5.0);
    far.lon = 141.25;
    far.lat = 38.5;
    setStations({far, reading("near", 3.0)});
    ShindoRanking ranking(scope, {}, &host);
    host.resize(400, 600);
    host.show();
    ViewportNotifier& viewport = scope.read(viewportProvider);
    viewport.setZoom(5);

    // From zoom 5 the click goes in to 7.
    QTest::mouseClick(rows(ranking)[0], Qt::LeftButton);
    EXPECT_EQ(*viewport.state(), (Viewport{141.25, 38.5, 7}));

    // 8 is already closer than 7, so the key press moves the centre and leaves the zoom alone.
    viewport.setZoom(8);
    rows(ranking)[1]->setFocus();
    QTest::keyClick(rows(ranking)[1], Qt::Key_Return);
    EXPECT_EQ(*viewport.state(), (Viewport{139.0, 35.0, 8}));

    // A fractional zoom below 7 is raised as well, and Space works like Return.
    viewport.setZoom(5.5);
    QTest::keyClick(rows(ranking)[0], Qt::Key_Space);
    EXPECT_EQ(viewport.state()->zoom, 7);
}

TEST_F(ShindoRankingCard, HoverFollowsTheLastEnteredRow) {
    setStations({reading("a", 3.0), reading("b", 2.0), reading("c", 1.0)});
    ShindoRanking ranking(scope, {}, &host);
    const auto list = rows(ranking);
    EXPECT_EQ(ranking.hoverIndex(), -1);
    // Events are sent straight to the rows, which lets the test fix an order where row 2 is
    // entered before row 1 is left.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list[1], &enter);
    QCoreApplication::sendEvent(list[2], &enter);
    QCoreApplication::sendEvent(list[1], &leave);  // late leave of the previous row
    // The index already belongs to row 2, so the leave of row 1 must not clear it; the leave of
    // row 2 below does.
    EXPECT_EQ(ranking.hoverIndex(), 2);
    EXPECT_TRUE(list[2]->isHovered());
    EXPECT_FALSE(list[1]->isHovered());
    QCoreApplication::sendEvent(list[2], &leave);
    EXPECT_EQ(ranking.hoverIndex(), -1);
    EXPECT_FALSE(list[2]->isHovered());
}

TEST_F(ShindoRankingCard, CloseButtonOnlyWithAnActionAndAccessibleRows) {
    setStations({reading("a", 4.7, 10.0, "Osaka")});
    ShindoRanking plain(scope, {}, &host);
    EXPECT_EQ(plain.findChild<CollapseButton*>(), nullptr);

    int closed = 0;
    ShindoRanking closable(
        scope, [&] { ++closed; }, &host);
    auto* close = closable.findChild<CollapseButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Collapse"));
    EXPECT_EQ(close->width(), 18);
    close->click();
    EXPECT_EQ(closed, 1);
    // The spoken text joins rank, name and class; 4.7 falls into 5-lower.
    EXPECT_EQ(rows(closable).front()->accessibleName(), QStringLiteral("1, Osaka, 5-lower"));

    // The English header is too long for the card: the title gives way, nothing overlaps.
    QList<Station> many;
    for (int i = 0; i < 20; ++i) {
        many.append(reading(QStringLiteral("st%1").arg(i), 2.0));
    }
    setStations(many);
    host.resize(400, 600);
    host.show();
    // Lets pending layout work finish before positions are read.
    QCoreApplication::processEvents();
    const auto* title = closable.findChild<ElidedLabel*>(QStringLiteral("rankingTitle"));
    const auto* top = closable.findChild<QLabel*>(QStringLiteral("rankingTop"));
    const auto* count = closable.findChild<QLabel*>(QStringLiteral("rankingCount"));
    EXPECT_EQ(title->text(), QStringLiteral("Intensity ranking"));
    EXPECT_EQ(title->shownLines().size(), 1);
    // The character is the ellipsis: text() keeps the full title and only the shown line is cut.
    EXPECT_TRUE(title->shownLines().value(0).endsWith(QChar(0x2026)))
        << title->shownLines().value(0).toStdString();
    // From left to right come title, top label, count and close button. The count must keep the
    // full width it asks for, so the space is taken from the title.
    EXPECT_LE(title->geometry().right(), top->geometry().left());
    EXPECT_LT(top->geometry().right(), count->geometry().left());
    EXPECT_GE(count->width(), count->sizeHint().width());
    EXPECT_LT(count->geometry().right(), close->geometry().left());
}

}  // namespace varnek::shindo_ranking_test
