/*
 * Drives a TrainingPanel the way a user would, through child widgets looked up by object name, and
 * compares the outcome in the places a drill shows up: the injections and calls recorded by the
 * drill fixture, the drill state, the status card, and the count of start callbacks. The fixture
 * class builds a fresh Chinese-language panel for each test, so a test begins with no drill
 * running. Controls are worked in sequence, and later expectations build on the state that earlier
 * clicks left behind. The last three tests need no panel and check region names, the action bar's
 * layout and the presets' language directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "drill_fixture.h"
#include "map/static_layers.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "ui/drills/drill_action_bar.h"
#include "ui/drills/drill_number_field.h"
#include "ui/drills/drill_presets.h"
#include "ui/drills/drill_status_card.h"
#include "ui/drills/drill_switch_row.h"
#include "ui/drills/training_panel.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

class TrainingPanelTest : public ::testing::Test {
protected:
    // The panel is shown because Qt reports a child as visible only when its ancestors are shown,
    // and the tests on fallback notes depend on isVisible().
    TrainingPanelTest() {
        drills.useCatalog(QStringLiteral("[]"), {});
        // The callback passed here counts into started, which is how the tests tell drills that
        // announce their start from those that do not.
        panel = std::make_unique<TrainingPanel>(
            drills.scope, [this] { ++started; }, nullptr, TrainingPanelSources{&coast, &presets});
        panel->resize(480, 1400);
        panel->show();
    }

    // Finds a descendant by type and object name. It throws when there is none, since GoogleTest's
    // ASSERT macros cannot be used in a function that returns a value; the exception fails the
    // running test and names the missing child.
    template <typename T>
    T& child(const QString& name) {
        T* found = panel->findChild<T*>(name);
        if (found == nullptr) {
            throw std::runtime_error("no child " + name.toStdString());
        }
        return *found;
    }
    DrillNumberField& field(const char* name) { return child<DrillNumberField>(name); }
    void click(const char* name) { child<QPushButton>(name).click(); }
    // Clicks the box inside the row, so a call toggles the switch: a second flip undoes the first.
    void flip(const char* name) { child<DrillSwitchRow>(name).box().click(); }
    QStringList status() { return child<DrillStatusCard>("drillStatus").shownLines(); }

    // Members are destroyed in reverse order, so panel has to stay last: it holds a callback that
    // writes to started and was given the drill scope and pointers to coast and presets. The
    // language is set first, before any text is made.
    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    testing::DrillFixture drills;
    StaticLayers coast{QStringLiteral("/nonexistent")};  // not loaded: no segments
    DrillPresets presets;
    int started = 0;
    std::unique_ptr<TrainingPanel> panel;
};

// Four kinds of unreadable text are tried: empty, a lone sign, a doubled point and a blank. Each
// shows a note naming its fallback, and the trigger then injects exactly those numbers. A cleared
// place falls back too, to a general name that differs from the text the field starts with.
TEST_F(TrainingPanelTest, UnreadableFieldsDrillAtTheFallbacksAndSaySo) {
    EXPECT_EQ(status(), QStringList{QStringLiteral("尚未触发演练。")});
    EXPECT_EQ(child<QLineEdit>("place").text(), QStringLiteral("演练：宫城县冲"));
    child<QLineEdit>("place").clear();
    field("latitude").setText(QString());
    field("longitude").setText(QStringLiteral("-"));
    field("magnitude").setText(QStringLiteral("7..5"));
    field("depth").setText(QStringLiteral(" "));
    const struct {
        const char* name;
        const char* note;
    } notes[] = {{"latitude", "不是有效数字，将使用 38.3"},
                 {"longitude", "不是有效数字，将使用 142.4"},
                 {"magnitude", "不是有效数字，将使用 7.5"},
                 {"depth", "不是有效数字，将使用 20"}};
    for (const auto& n : notes) {
        const auto& note = *field(n.name).findChild<ClampedText*>("fallbackNote");
        EXPECT_TRUE(note.isVisible()) << n.name;
        EXPECT_EQ(note.text(), QString::fromUtf8(n.note));
    }

    click("trigger");
    ASSERT_EQ(drills.aggregation.injections.size(), 1u);
    const auto& injected = drills.aggregation.injections[0];
    EXPECT_EQ(injected.place, QStringLiteral("演练震源"));
    EXPECT_DOUBLE_EQ(injected.latitude, 38.3);
    EXPECT_DOUBLE_EQ(injected.longitude, 142.4);
    EXPECT_DOUBLE_EQ(injected.magnitude, 7.5);
    EXPECT_DOUBLE_EQ(injected.depthKm, 20.0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(status(),
              (QStringList{QStringLiteral("演练震源 M7.5 深度 20km"), QStringLiteral("第 1 报"),
                           QStringLiteral("事件 TEST_1700000000000")}));

    // A readable value takes the note away at once, without another trigger.
    field("depth").setText(QStringLiteral("35"));
    EXPECT_FALSE(field("depth").findChild<ClampedText*>("fallbackNote")->isVisible());
}

TEST_F(TrainingPanelTest, NumberFieldsRefuseLettersThePlaceTakesThem) {
    QLineEdit& latitude = field("latitude").edit();
    latitude.clear();
    // Keys arrive one at a time, and the letters a, b and x are dropped, so "3a5.b7-x" leaves
    // "35.7-". The filter works on characters and not on the number as a whole: the stray minus
    // stays, so typed text can still be unreadable and need the fallback.
    QTest::keyClicks(&latitude, QStringLiteral("3a5.b7-x"));
    EXPECT_EQ(latitude.text(), QStringLiteral("35.7-"));
    QLineEdit& place = child<QLineEdit>("place");
    place.clear();
    QTest::keyClicks(&place, QStringLiteral("Sendai 7!"));
    EXPECT_EQ(place.text(), QStringLiteral("Sendai 7!"));
}

TEST_F(TrainingPanelTest, PresetsTriggerWithTheirOwnValues) {
    // Leaves an unreadable latitude and an odd magnitude behind, to show that a preset takes
    // nothing from what the fields held before.
    field("latitude").setText(QStringLiteral("--"));
    field("magnitude").setText(QStringLiteral("9.9"));
    const struct {
        const char* chip;
        const char* place;
        double latitude, longitude, magnitude, depth;
    } cases[] = {{"preset0", "演练：四川雅安", 30.02, 103.02, 5.0, 10},
                 {"preset1", "演练：东京湾北部", 35.7, 139.8, 6.5, 60},
                 {"preset2", "演练：宫城县冲", 38.3, 142.4, 7.5, 20},
                 {"preset3", "演练：花莲县近海", 24.1, 121.8, 6.0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        click(c.chip);
        // Injections pile up over the loop, so the newest one belongs to the chip just clicked.
        const auto& injected = drills.aggregation.injections.back();
        EXPECT_EQ(injected.place, QString::fromUtf8(c.place));
        EXPECT_DOUBLE_EQ(injected.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(injected.longitude, c.longitude);
        EXPECT_DOUBLE_EQ(injected.magnitude, c.magnitude);
        EXPECT_DOUBLE_EQ(injected.depthKm, c.depth);
    }
    // The fields now hold the last preset, with latitude written to two decimals (24.1 becomes
    // "24.10") and depth as a whole number. All four clicks ran the start callback.
    EXPECT_EQ(field("latitude").edit().text(), QStringLiteral("24.10"));
    EXPECT_EQ(field("depth").edit().text(), QStringLiteral("20"));
    EXPECT_EQ(started, 4);
}

// With no drill active, the switch injects one by itself, already flagged as PLUM, and the start
// callback stays uncalled.
TEST_F(TrainingPanelTest, PlumWhileIdleStartsADrillWithoutTheCallback) {
    flip("plumSwitch");
    ASSERT_EQ(drills.aggregation.injections.size(), 1u);
    EXPECT_TRUE(drills.aggregation.injections[0].options.isPlum);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(child<DrillSwitchRow>("plumSwitch").isOn());
    // The trigger keeps the drill's PLUM flag.
    click("trigger");
    EXPECT_TRUE(drills.aggregation.injections.back().options.isPlum);
    // value(1) is the second status line. QList::value gives an empty string when the list is
    // shorter, so a missing line fails the comparison instead of stopping the run.
    EXPECT_EQ(status().value(1), QStringLiteral("第 1 报 · 推定震源"));
}

// Trigger, next and lift each make a report, which is why the status reads report 3 after three
// clicks. The first two are injected and the lift is sent as a cancel. Turning on repeat sets a 30
// s loop and adds no call; ending the drill clears it and switches repeat off again.
TEST_F(TrainingPanelTest, ActionsFollowTheDrill) {
    EXPECT_FALSE(child<QPushButton>("nextReport").isEnabled());
    EXPECT_FALSE(child<QPushButton>("lift").isEnabled());
    click("trigger");
    click("nextReport");
    click("lift");
    flip("repeatSwitch");
    EXPECT_EQ(drills.state().loopSeconds, 30);
    EXPECT_EQ(status().value(1), QStringLiteral("第 3 报 · 已解除 · 每 30s 重复"));
    EXPECT_TRUE(child<QPushButton>("nextReport").isEnabled());
    click("endDrill");
    EXPECT_FALSE(drills.state().active);
    EXPECT_FALSE(child<DrillSwitchRow>("repeatSwitch").isOn());
    EXPECT_EQ(drills.aggregation.calls, (QStringList{"inject", "inject", "cancel", "clear"}));
}

TEST_F(TrainingPanelTest, TheReplayRunsToReportFifteenWithNextDisabled) {
    click("tohoku311");
    EXPECT_EQ(started, 0);
    EXPECT_EQ(status().value(1),
              QStringLiteral("311 东北地方太平洋冲地震 · 第 1/15 报 · 检测后 5.4s"));
    // The replay opens at 5.4 s after detection and its last report is due at 116.8 s. Advancing
    // by 116'800 - 5'400 - 1 = 111'399 ms stops one millisecond short, so report 14 still stands;
    // the next 100 ms bring report 15.
    drills.clock.advance(116'800 - 5'400 - 1);
    EXPECT_EQ(drills.state().reportNum, 14);
    drills.clock.advance(100);
    EXPECT_EQ(
        status(),
        (QStringList{QStringLiteral("311专项：三陆冲 M8.1 深度 10km"),
                     QStringLiteral("311 东北地方太平洋冲地震 · 第 15/15 报 · 检测后 116.8s")}));
    // One injection for each report, the opening one included.
    EXPECT_EQ(drills.aggregation.injections.size(), 15u);
    EXPECT_FALSE(child<QPushButton>("nextReport").isEnabled());
    EXPECT_TRUE(child<QPushButton>("lift").isEnabled());
}

// Sound is set before each flip, so the same switch is seen raising an alert silently and then
// with sound.
TEST_F(TrainingPanelTest, TheTsunamiSwitchSoundsWhenSoundIsOnAndClearsAnyDrillAlert) {
    drills.setSoundEnabled(false);
    flip("tsunamiSwitch");
    ASSERT_EQ(drills.state().tsunamiAlerts.size(), 1);
    // Before the coast segments load there are no names to light.
    EXPECT_EQ(drills.state().tsunamiAlerts[0].regions, QStringList());
    EXPECT_TRUE(drills.soundsStarted().isEmpty());
    flip("tsunamiSwitch");
    EXPECT_FALSE(drills.state().tsunamiDrill());

    drills.setSoundEnabled(true);
    flip("tsunamiSwitch");
    // Polled, because the sound need not have started by the time the click returns.
    EXPECT_TRUE(testing::eventually([this] { return !drills.soundsStarted().isEmpty(); }));

    // This alert is put in place without the switch. The switch must still show on, and flipping
    // it must clear an alert it did not raise itself.
    TsunamiAlert sample;
    sample.headline = QStringLiteral("津波警報");
    drills.training().setJmaXmlTsunamiDrill(sample);
    EXPECT_TRUE(child<DrillSwitchRow>("tsunamiSwitch").isOn());
    flip("tsunamiSwitch");
    EXPECT_FALSE(drills.state().tsunamiDrill());
}

TEST(TrainingPanelRegions, TakesTheFirstSixDistinctNamedSegments) {
    auto segments = [](std::initializer_list<const char*> names) {
        QList<TsunamiSegment> list;
        for (const char* name : names) {
            list.append({QStringLiteral("c"), QString::fromUtf8(name), QString(), {}});
        }
        return list;
    };
    EXPECT_EQ(TrainingPanel::drillRegionNames(segments({"A", "", "B", "A", "C"})),
              (QStringList{"A", "B", "C"}));
    // The repeated B and the unnamed segment do not count towards the six, so F still gets in and
    // G is the one left out.
    EXPECT_EQ(
        TrainingPanel::drillRegionNames(segments({"A", "B", "B", "C", "D", "", "E", "F", "G"})),
        (QStringList{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(TrainingPanel::drillRegionNames({}), QStringList());
}

TEST(DrillActionBarLayout, OneRowFrom420Wide) {
    testing::InterfaceLanguage english{QStringLiteral("en")};
    DrillActionBar bar(TextLanguage::en);
    // Shown before resizing, because Qt holds back the resize event of a hidden widget and the
    // buttons' geometry would not follow.
    bar.show();
    // The two widths sit on either side of the switch in layout, one pixel apart.
    for (const int width : {419, 420}) {
        SCOPED_TRACE(width);
        bar.resize(width, bar.heightForWidth(width));
        const QRect trigger = bar.trigger().geometry();
        const QRect next = bar.next().geometry();
        const QRect lift = bar.lift().geometry();
        EXPECT_EQ(next.top(), lift.top());
        if (width >= 420) {
            EXPECT_EQ(trigger.top(), next.top());
            EXPECT_GT(trigger.width(), next.width());
            EXPECT_LT(next.right(), lift.left());
        } else {
            // In the narrow form the trigger has a row to itself above two buttons of equal width.
            // It is wider than both together because it also spans the gap between them.
            EXPECT_LT(trigger.bottom(), next.top());
            EXPECT_EQ(next.width(), lift.width());
            EXPECT_GT(trigger.width(), next.width() + lift.width());
        }
    }
    // One row takes less height than two, so the height drops as the width reaches 420.
    EXPECT_LT(bar.heightForWidth(420), bar.heightForWidth(419));
}

// The first call to list() fixes the language for that object: asking for English afterwards still
// returns the Japanese labels and places. A test that needs another language therefore needs its
// own DrillPresets.
TEST(DrillPresetsLanguage, KeepTheLanguageOfTheirFirstUse) {
    DrillPresets presets;
    EXPECT_EQ(presets.list(TextLanguage::ja).at(0).label, QStringLiteral("内陸浅発 M5.0"));
    const QList<DrillPreset>& later = presets.list(TextLanguage::en);
    EXPECT_EQ(later.at(0).label, QStringLiteral("内陸浅発 M5.0"));
    EXPECT_EQ(later.at(1).place, QStringLiteral("訓練: 東京湾北部"));
}

}  // namespace
}  // namespace varnek
