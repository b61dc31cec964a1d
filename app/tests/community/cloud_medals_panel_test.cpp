/*
 * Checks how cloud achievement progress turns into what the user sees, from the provider state
 * through the panel's texts and tiles down to the shared wording and medal designs. The panel
 * tests put a state into cloudAchievementsProvider, build a CloudMedalsPanel on the same scope and
 * look up its child widgets by object name. Later states are set on the live panel, which must
 * redraw itself. MedalGrid, medal_texts and medalDesign are also tested directly, with the
 * language passed in. The panel's expected strings are Chinese unless a test switches the
 * interface language.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QSet>

#include "community_fixture.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "theme/material_icons.h"
#include "ui/account/cloud_medals_panel.h"
#include "ui/account/medal_grid.h"
#include "ui/account/medal_texts.h"
#include "ui/cards/card_parts.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek::testing {
namespace {

// The medals of days 1, 3 and 7, best streak 3, current streak 1, and two awards of which one
// was given.
CloudAchievementProgress sampleProgress() {
    // The order is current streak, best streak, streak medals as id and days, then awards as id
    // and time given in milliseconds. The best streak of 3 reaches the medals of 1 and 3 days but
    // not the one of 7, which is where level 2 and "6 more days" in the tests come from.
    return {1,
            3,
            {{QStringLiteral("first_signal"), 1},
             {QStringLiteral("signal_tracker"), 3},
             {QStringLiteral("week_observer"), 7}},
            {{QStringLiteral("pioneer"), 1'704'067'200'000},
             {QStringLiteral("not_in_this_build"), std::nullopt}}};
}

// A panel signed out, so its own refresh changes nothing: it shows what the test sets.
class CloudMedalsPanelTest : public CommunityFixture {
protected:
    // The state is set before the panel is built, so the panel starts from it. A second call
    // replaces the panel, and widgets found in the earlier one must not be used afterwards.
    CloudMedalsPanel& show(const CloudAchievementsState& value, bool expanded = true) {
        scope.read(cloudAchievementsProvider).setState(value);
        panel = std::make_unique<CloudMedalsPanel>(scope);
        panel->resize(480, 1'200);
        panel->show();
        panel->setExpanded(expanded);
        return *panel;
    }

    // A missing widget gives a marker text instead of a null dereference, so the comparison fails
    // with the name that was looked for.
    QString text(const char* name) const {
        const auto* found = panel->findChild<ClampedText*>(QString::fromLatin1(name));
        return found != nullptr ? found->text() : QStringLiteral("<none: %1>").arg(name);
    }
    // The grid must exist, so call this only with progress set and the panel expanded: a collapsed
    // panel has no body.
    QList<MedalTile*> tiles(const char* grid) const {
        return panel->findChild<MedalGrid*>(QString::fromLatin1(grid))->tiles();
    }

    // As a member of the derived fixture it is destroyed before the base destructor runs, so the
    // panel is gone before the scope it reads from.
    std::unique_ptr<CloudMedalsPanel> panel;
};

TEST_F(CloudMedalsPanelTest, WithoutDataASpinnerOrAfterAFailureARetryButton) {
    // Neither progress nor an error counts as still loading.
    show(CloudAchievementsState{});
    EXPECT_EQ(text("medalsTitle"), QStringLiteral("勋章"));
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("retry")), nullptr);

    // Set on the panel already shown: the spinner must give way to the retry button without a
    // rebuild by the test. The error is a short code, which the panel turns into a sentence for
    // the user.
    scope.read(cloudAchievementsProvider)
        .setState(CloudAchievementsState{std::nullopt, QStringLiteral("network")});
    EXPECT_EQ(text("medalsSubtitle"), QStringLiteral("无法连接服务，请稍后重试。"));
    auto* retry = panel->findChild<QAbstractButton*>(QStringLiteral("retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->toolTip(), QStringLiteral("重试"));
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
}

TEST_F(CloudMedalsPanelTest, ShowsTheLevelTheWayToTheNextMedalAndEveryTile) {
    show(CloudAchievementsState{sampleProgress(), std::nullopt}, /*expanded=*/false);
    // The level is the number of streak medals reached by the best streak: 1 and 3 days are within
    // 3, 7 is not, so 2. Going by the current streak of 1 it would be 1.
    EXPECT_EQ(text("medalsTitle"), QStringLiteral("勋章  ·  等级 2"));
    EXPECT_EQ(text("medalsSubtitle"), QStringLiteral("当前连续 1 天"));
    // Collapsed, the body is not merely hidden but absent from the widget tree.
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("medalsBody")), nullptr);
    // The header shows the highest medal reached, here the one of 3 days.
    auto* current = panel->findChild<MedalFace*>(QStringLiteral("currentMedal"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->design().name, QStringLiteral("追踪信号"));
    EXPECT_TRUE(current->earned());

    panel->findChild<QAbstractButton*>(QStringLiteral("medalsHeader"))->click();
    ASSERT_TRUE(panel->expanded());
    EXPECT_EQ(text("bestStreak"), QStringLiteral("最长连续 3 天"));
    // The best streak picks the next medal (7 days, as 3 is reached), but the bar and the text
    // below measure the current streak: 1 of 7 days done, 7 - 1 = 6 to go. With the best streak
    // the bar would stand at 3/7.
    EXPECT_DOUBLE_EQ(
        panel->findChild<card_parts::ProgressTrack*>(QStringLiteral("nextMedalProgress"))->value(),
        1.0 / 7.0);
    EXPECT_EQ(text("nextMedalText"), QStringLiteral("再连续使用 6 天可获得「一周观测员」"));

    const QList<MedalTile*> streak = tiles("streakMedals");
    ASSERT_EQ(streak.size(), 3);
    EXPECT_EQ(streak[0]->caption(), QStringLiteral("连续 1 天"));
    EXPECT_EQ(streak[2]->caption(), QStringLiteral("连续 7 天"));
    // Still earned although the current streak has dropped to 1: a medal once reached is not lost.
    EXPECT_TRUE(streak[1]->earned());
    EXPECT_FALSE(streak[2]->earned());
    EXPECT_EQ(streak[1]->accessibleName(), QStringLiteral("已获得"));
    EXPECT_EQ(streak[2]->accessibleName(), QStringLiteral("未解锁"));
    EXPECT_TRUE(streak[2]->findChildren<QWidget*>().isEmpty())
        << "one node for assistive technology";

    const QList<MedalTile*> awards = tiles("awardMedals");
    ASSERT_EQ(awards.size(), 2);
    EXPECT_TRUE(awards[0]->earned());
    // The expected text comes from the same function, so this checks only that the tile shows the
    // award's own time. The date format has its own test below.
    EXPECT_EQ(awards[0]->caption(), medal_texts::awardDate(TextLanguage::zh, 1'704'067'200'000));
    // An award without a time has not been given, so its caption says locked where the date would
    // be.
    EXPECT_EQ(awards[1]->caption(), QStringLiteral("未解锁"));
    EXPECT_EQ(awards[1]->accessibleName(), QStringLiteral("未解锁"));
    EXPECT_FALSE(awards[1]->earned());
    EXPECT_EQ(awards[1]->design(), medalDesign(u"", TextLanguage::zh))
        << "an id this build does not know takes the general medal";
}

TEST_F(CloudMedalsPanelTest, WithEveryMedalEarnedOrNoneTheBarIsFull) {
    // A null title marks the case where only the bar is checked. In the first case the best streak
    // of 9 passes the only medal, in the second there is none to reach, so both have no next
    // medal. In the third, 0 days is still more than the best streak of -1, so a next medal
    // exists.
    const struct {
        const char* name;
        CloudAchievementProgress progress;
        const char* title;
    } cases[] = {
        {"all earned", {5, 9, {{QStringLiteral("first_signal"), 1}}, {}}, "勋章  ·  等级 1"},
        {"no medals", {5, 9, {}, {}}, "勋章  ·  等级 0"},
        // A medal of no days ahead of a negative best streak: full, not a division by zero.
        {"a next medal of 0 days", {0, -1, {{QStringLiteral("first_signal"), 0}}, {}}, nullptr},
    };
    for (const auto& [name, progress, title] : cases) {
        SCOPED_TRACE(name);
        // Each round builds a new panel, so nothing carries over from the case before.
        show(CloudAchievementsState{progress, std::nullopt});
        EXPECT_DOUBLE_EQ(
            panel->findChild<card_parts::ProgressTrack*>(QStringLiteral("nextMedalProgress"))
                ->value(),
            1.0);
        if (title != nullptr) {
            EXPECT_EQ(text("medalsTitle"), QString::fromUtf8(title));
            EXPECT_EQ(text("nextMedalText"), QStringLiteral("已获得全部连续使用勋章。"));
        }
    }
}

TEST_F(CloudMedalsPanelTest, TheGridHasThreeTwoOrOneColumnsByWidth) {
    MedalGrid grid;
    grid.show();
    for (int i = 0; i < 5; ++i) {
        grid.addTile(new MedalTile(medalDesign(u"first_signal", TextLanguage::en),
                                   QStringLiteral("1 day"), i % 2 == 0));
    }
    // The tile width is what the gaps of 8 leave, divided by the columns and rounded down: (450 -
    // 2 * 8) / 3 = 144, (440 - 16) / 3 = 141, (300 - 8) / 2 = 146, (190 - 8) / 2 = 91, and the
    // whole 150 for one column.
    const struct {
        int width;
        int columns;
        int tileWidth;
    } cases[] = {{450, 3, 144}, {440, 3, 141}, {300, 2, 146}, {190, 2, 91}, {150, 1, 150}};
    for (const auto& [width, columns, tileWidth] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(MedalGrid::columnsFor(width), columns);
        grid.resize(width, grid.heightForWidth(width));
        const QList<MedalTile*>& placed = grid.tiles();
        for (qsizetype i = 0; i < placed.size(); ++i) {
            // Tiles fill the rows from the left: at width 450 the tile of index 4 is in column 4 %
            // 3 = 1, at x = 144 + 8 = 152.
            const int column = int(i % columns);
            EXPECT_EQ(placed[i]->width(), tileWidth);
            EXPECT_EQ(placed[i]->x(), column * (tileWidth + MedalGrid::kGap));
        }
        // The index equal to the column count is the first tile of the second row. Five tiles and
        // at most three columns mean that it exists in every case.
        EXPECT_EQ(placed[columns]->y(), placed[0]->height() + MedalGrid::kGap)
            << "the second row starts 8 pixels below the first";
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1. The grid's
        // height ends with its last tile, with no gap after it.
        EXPECT_EQ(grid.heightForWidth(width), placed.last()->geometry().bottom() + 1);
    }
}

TEST(MedalTexts, EnglishCountsOneDayInTheSingularAndTheOthersHaveOneForm) {
    // Counts of 1 and 2 sit on either side of the English plural. Japanese and Korean use the same
    // form for both.
    EXPECT_EQ(medal_texts::currentStreak(TextLanguage::en, 1),
              QStringLiteral("Current streak · 1 day"));
    EXPECT_EQ(medal_texts::currentStreak(TextLanguage::en, 2),
              QStringLiteral("Current streak · 2 days"));
    EXPECT_EQ(medal_texts::bestStreak(TextLanguage::en, 1), QStringLiteral("Best streak · 1 day"));
    EXPECT_EQ(medal_texts::streakCaption(TextLanguage::en, 1), QStringLiteral("1 day"));
    EXPECT_EQ(medal_texts::streakCaption(TextLanguage::en, 2), QStringLiteral("2 days"));
    EXPECT_EQ(medal_texts::nextMedal(TextLanguage::en, 1, QStringLiteral("Week Observer")),
              QStringLiteral("1 more day to earn Week Observer"));
    EXPECT_EQ(medal_texts::nextMedal(TextLanguage::en, 6, QStringLiteral("Week Observer")),
              QStringLiteral("6 more days to earn Week Observer"));
    EXPECT_EQ(medal_texts::currentStreak(TextLanguage::ja, 1),
              QStringLiteral("現在の連続利用・1 日"));
    EXPECT_EQ(medal_texts::currentStreak(TextLanguage::ko, 2),
              QStringLiteral("현재 연속 사용 · 2일"));
    EXPECT_EQ(medal_texts::nextMedal(TextLanguage::ko, 6, QStringLiteral("일주일 관측자")),
              QStringLiteral("6일 더 연속으로 사용하면 ‘일주일 관측자’을 획득합니다."));
    EXPECT_EQ(medal_texts::level(TextLanguage::ja, 4), QStringLiteral("レベル 4"));
}

TEST(MedalTexts, AwardDatesInEachLanguagesShortNumericForm) {
    // Noon in local time keeps the date away from midnight. Day and month are different single
    // digits, so both a swapped order and an added leading zero would show.
    const qint64 at = QDateTime(QDate(2024, 1, 5), QTime(12, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(medal_texts::awardDate(TextLanguage::zh, at), QStringLiteral("2024/1/5"));
    EXPECT_EQ(medal_texts::awardDate(TextLanguage::en, at), QStringLiteral("1/5/2024"));
    EXPECT_EQ(medal_texts::awardDate(TextLanguage::ja, at), QStringLiteral("2024/1/5"));
    EXPECT_EQ(medal_texts::awardDate(TextLanguage::ko, at), QStringLiteral("2024. 1. 5."));
}

TEST(MedalDesign, SixteenKnownIdsWithGlyphsAndTheGeneralMedalForAnyOther) {
    const char* ids[] = {
        "first_signal",     "signal_tracker",        "week_observer",     "station_keeper",
        "wave_sentinel",    "deep_observer",         "network_guardian",  "coast_warden",
        "annual_sentinel",  "plate_pioneer",         "seismic_legend",    "pioneer",
        "feedback_pioneer", "vulnerability_pioneer", "community_builder", "preparedness_partner"};
    // The empty id stands for the general medal, which every unknown id must also get.
    const MedalDesign general = medalDesign(u"", TextLanguage::en);
    EXPECT_EQ(general, (MedalDesign{0xFFA7B9C5, QStringLiteral("military_tech_rounded"),
                                    QStringLiteral("Medals")}));
    // The fallback is translated too: an unknown id changes the design, not the language.
    EXPECT_EQ(medalDesign(u"unknown", TextLanguage::ko).name, QStringLiteral("메달"));
    QSet<QRgb> colours;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const MedalDesign design = medalDesign(QString::fromLatin1(id), TextLanguage::en);
        // Guards against an id missing from the table, which would quietly fall back to the
        // general medal.
        EXPECT_NE(design, general);
        EXPECT_TRUE(material_icons::hasGlyph(design.icon)) << design.icon.toStdString();
        colours.insert(design.color);
    }
    // A set drops duplicates, so 16 means that no two of the medals share a colour.
    EXPECT_EQ(colours.size(), 16);
    EXPECT_EQ(medalDesign(u"vulnerability_pioneer", TextLanguage::en).name,
              QStringLiteral("Security Pioneer"));
    EXPECT_EQ(medalDesign(u"seismic_legend", TextLanguage::ja).name,
              QStringLiteral("地震観測の伝説"));
    EXPECT_EQ(medalDesign(u"preparedness_partner", TextLanguage::zh).color, 0xFFF29B88u);
    EXPECT_TRUE(material_icons::hasGlyph(u"lock_rounded"));
}

TEST_F(CloudMedalsPanelTest, InEnglishTheStreakOfOneDayIsSingular) {
    // Switched before the panel is built, so its first texts are already English, and kept alive
    // to the end of the test for the update below.
    const InterfaceLanguage english(QStringLiteral("en"));
    CloudAchievementProgress progress = sampleProgress();
    show(CloudAchievementsState{progress, std::nullopt});
    EXPECT_EQ(text("medalsTitle"), QStringLiteral("Medals  ·  Level 2"));
    EXPECT_EQ(text("medalsSubtitle"), QStringLiteral("Current streak · 1 day"));
    EXPECT_EQ(text("nextMedalText"), QStringLiteral("6 more days to earn Week Observer"));
    EXPECT_EQ(tiles("streakMedals")[0]->caption(), QStringLiteral("1 day"));
    EXPECT_EQ(tiles("awardMedals")[1]->accessibleName(), QStringLiteral("Locked"));
    progress.streak = 2;
    // Only the streak differs from the state shown before, and the panel must change its wording
    // from "day" to "days" in place.
    scope.read(cloudAchievementsProvider).setState(CloudAchievementsState{progress, std::nullopt});
    EXPECT_EQ(text("medalsSubtitle"), QStringLiteral("Current streak · 2 days"));
}

}  // namespace
}  // namespace varnek::testing
