/*
 * Checks the display and sound controls of the settings panel: switches, threshold pickers and
 * their coloured badges. Each test opens the panel through the fixture with chosen stored
 * settings, works the controls as a user would, and compares the published copies with what was
 * stored. The common rule is that a control writes its own key and nothing else, and that merely
 * showing a value never writes it.
 */
#include <QComboBox>

#include <cmath>

#include "hazard/shindo_choice.h"
#include "settings_panel_fixture.h"
#include "theme/jma_palette.h"
#include "ui/settings/controls/integer_drop_down.h"
#include "ui/settings/controls/intensity_drop_down.h"
#include "ui/settings/controls/switch_row.h"

namespace varnek::testing {
namespace {

using namespace Qt::StringLiterals;

class SettingsDisplayTest : public SettingsPanelFixture {};

// Every switch row of the map, hypocentre, tsunami and sound sections, in the order shown.
const QStringList kDisplaySwitches{u"showKnet"_s,
                                   u"showSnet"_s,
                                   u"showSeisjs"_s,
                                   u"showPalert"_s,
                                   u"showKma"_s,
                                   u"showFault"_s,
                                   u"showBoundary"_s,
                                   u"showTsunamiArea"_s,
                                   u"showStationLayer"_s,
                                   u"showCityLabels"_s,
                                   u"showShindoRanking"_s,
                                   u"showShindoLegend"_s,
                                   u"showLocalStationCard"_s,
                                   u"showStationLabels"_s,
                                   u"showWaveCountdown"_s,
                                   u"showPWave"_s,
                                   u"showSWave"_s,
                                   u"hideStationOnEew"_s,
                                   u"autoPopupAlerts"_s,
                                   u"showQuakeInfoInEewView"_s,
                                   u"hypoEnabled"_s,
                                   u"showNmefcTsunami"_s,
                                   u"showJmaTsunami"_s,
                                   u"showNoaaTsunami"_s,
                                   u"showCancelledTsunami"_s,
                                   u"fetchNmefcCoastalRows"_s,
                                   u"soundEnabled"_s,
                                   u"ttsEnabled"_s,
                                   u"ttsVerbose"_s};

TEST_F(SettingsDisplayTest,
       EachSwitchWritesExactlyItsOwnKeyAndShowsTheStoredValueWhateverThePolicy) {
    // The policy closes features and sources that belong to these very switches. The rows must
    // still show and write the user's own choice, as the policy is kept apart from the stored
    // settings.
    CloudPolicy closed;
    closed.disabledFeatures = {u"stations"_s, u"hypo"_s, u"tsunami"_s, u"audio"_s, u"speech"_s};
    closed.disabledSources = {u"knet"_s, u"snet"_s, u"nmefc"_s, u"noaa"_s, u"jmaTsunami"_s};
    Settings stored;
    stored.showSnet = true;   // on against its default
    stored.showKnet = false;  // off against its default
    stored.showCancelledTsunami = true;
    open({.settings = stored, .policy = closed});

    QStringList shown;
    // The panel holds other switches too, so only the listed names are collected. The list comes
    // in the order of the widget tree, which makes a moved, missing or doubled row fail the
    // comparison.
    for (const SwitchRow* row : panel->findChildren<SwitchRow*>()) {
        if (kDisplaySwitches.contains(row->objectName())) {
            shown.append(row->objectName());
        }
    }
    EXPECT_EQ(shown, kDisplaySwitches) << "the rows in their order";
    EXPECT_TRUE(child<SwitchRow>("showSnet")->isChecked());
    EXPECT_FALSE(child<SwitchRow>("showKnet")->isChecked());
    EXPECT_TRUE(child<SwitchRow>("showCancelledTsunami")->isChecked());

    for (const QString& key : kDisplaySwitches) {
        SCOPED_TRACE(key.toStdString());
        // This has to be a copy: the click replaces published through the fixture's change action
        // before the comparison runs.
        const Settings before = published;
        auto* row = child<SwitchRow>(key);
        ASSERT_NE(row, nullptr);
        row->click();
        EXPECT_EQ(differingKeys(published, before), QStringList{key});
        // Going through the JSON form lets one loop read any switch by its key, without naming the
        // matching field of Settings.
        const QJsonObject now =
            QJsonDocument::fromJson(settings_json::serialize(published)).object();
        EXPECT_EQ(row->isChecked(), now.value(key).toBool()) << "the row shows the stored value";
    }
    EXPECT_EQ(child<SwitchRow>("showNoaaTsunami")->text(), u"NOAA 海啸（美国 / 国际）"_s);
}

TEST_F(SettingsDisplayTest, TheLockedFdsnRowTakesNoInputAndNothingWritesShowFdsn) {
    open();
    QWidget* fdsn = child("fdsnLocked");
    ASSERT_NE(fdsn, nullptr);
    EXPECT_EQ(fdsn->accessibleName(), u"FDSN / SeedLink 测站"_s);
    EXPECT_EQ(fdsn->accessibleDescription(), u"所有版本均已强制关闭，不可启用"_s);
    // A real mouse event at the centre of the row tests the row itself; the loop below then makes
    // sure that nothing inside it can be reached with the keyboard.
    QTest::mouseClick(fdsn, Qt::LeftButton, {}, fdsn->rect().center());
    EXPECT_TRUE(changes.empty());
    for (const QWidget* inside : fdsn->findChildren<QWidget*>()) {
        EXPECT_EQ(inside->focusPolicy(), Qt::NoFocus);
    }
    // Flips every switch in the panel, so that each click leaves a whole Settings record in
    // changes. Looking through all of them would catch a switch that touches showFdsn even if a
    // later click put it back.
    for (SwitchRow* row : panel->findChildren<SwitchRow*>()) {
        row->click();
    }
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(changes.empty());
    for (const Settings& change : changes) {
        EXPECT_FALSE(differingKeys(change, Settings{}).contains(u"showFdsn"_s));
    }
}

TEST_F(SettingsDisplayTest, PickersShowTheNearestChoiceWithoutWritingIt) {
    // These values mostly fall between or outside the offered choices. The picker shows a
    // neighbour, for example 500 as 400 gal and 40 as 32 segments, but the stored number has to
    // survive until the user picks something.
    Settings stored;
    stored.stationMinShindo = -2.0;
    stored.soundShindo0 = 0.0;
    stored.soundPga2 = 500;
    stored.waveSegments = 40;
    stored.soundShindo1 = 6.5;  // tiers out of order stay as they are
    stored.soundShindo2 = 1.0;
    open({.settings = stored});
    EXPECT_EQ(child<QComboBox>("stationMinShindo")->currentText(), u"全部显示"_s);
    EXPECT_EQ(child<QComboBox>("soundShindo0")->currentText(), u"震度 1"_s);
    EXPECT_EQ(child<QComboBox>("soundPga2")->currentText(), u"400 gal"_s);
    EXPECT_EQ(child<QComboBox>("waveSegments")->currentText(), u"32 段"_s);
    EXPECT_EQ(child<QComboBox>("soundShindo1")->currentText(), u"震度 7"_s);
    EXPECT_EQ(child<QComboBox>("soundShindo2")->currentText(), u"震度 1"_s);
    EXPECT_EQ(child<QComboBox>("stationMinShindo")->count(), 12);
    EXPECT_EQ(child<QComboBox>("soundQuakeInfoThreshold")->count(), 9);
    // Opening the panel and rounding for display must not count as an edit.
    EXPECT_TRUE(changes.empty());

    auto* station = child<QComboBox>("stationMinShindo");
    station->setFocus();
    // The key moves on from the choice shown, not from the stored number. The stored -2.0 shows as
    // the first entry, so Down gives -1.0; likewise 500 shows as 400 and goes to 600, and 40 shows
    // as 32, from which Up gives 24.
    QTest::keyClick(station, Qt::Key_Down);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(published.stationMinShindo, -1.0);
    EXPECT_EQ(differingKeys(published, stored), QStringList{u"stationMinShindo"_s});
    auto* pga = child<QComboBox>("soundPga2");
    pga->setFocus();
    QTest::keyClick(pga, Qt::Key_Down);
    EXPECT_EQ(published.soundPga2, 600);
    auto* segments = child<QComboBox>("waveSegments");
    segments->setFocus();
    QTest::keyClick(segments, Qt::Key_Up);
    EXPECT_EQ(published.waveSegments, 24);
    // The out-of-order tiers are still untouched after edits to three other pickers.
    EXPECT_EQ(published.soundShindo1, 6.5);
    EXPECT_EQ(published.soundShindo2, 1.0);

    struct Case {
        qint64 stored;
        qint64 shown;
    };
    // Ties go to the smaller choice: 40 is 8 away from both 32 and 48 and gives 32, 20 gives 16,
    // and 56 gives 48. Values beyond either end take the end itself, so 1000 gives 96 and -5 gives
    // 16.
    for (const Case& item :
         {Case{40, 32}, Case{20, 16}, Case{56, 48}, Case{1000, 96}, Case{-5, 16}}) {
        EXPECT_EQ(IntegerDropDown::nearest({16, 24, 32, 48, 64, 96}, item.stored), item.shown)
            << item.stored;
    }
}

TEST_F(SettingsDisplayTest, ThresholdBadgesCarryTheClassToneAndItsShortLabel) {
    open();
    struct Case {
        const char* key;
        QString label;
        QColor fill;
    };
    // Label and fill are written out here rather than taken from the palette, so a change to
    // either the default thresholds or the palette shows up as a failure.
    const Case cases[] = {{"soundQuakeInfoThreshold", u"震度 4"_s, QColor(u"#FFC000"_s)},
                          {"soundShindo0", u"震度 1"_s, QColor(u"#36C8FF"_s)},
                          {"soundShindo1", u"震度 3"_s, QColor(u"#E5F400"_s)},
                          {"soundShindo2", u"震度 5 強"_s, QColor(u"#FF3B4D"_s)}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.key);
        auto* choice = child<QComboBox>(item.key);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->currentText(), item.label);
        // The item's data holds the intensity as a number. Turning it back into a choice gives the
        // icon name, which in turn is the code that finds the tone; the choices used here all have
        // one.
        const ShindoChoice shown = shindoChoiceOf(kShindoChoices, choice->currentData().toDouble());
        const JmaColorTone* tone = jma_palette::jmaToneForCode(*shown.iconName());
        ASSERT_NE(tone, nullptr);
        // Drawn at a scale of 1.0, so that badge pixels and the side length can be compared
        // directly.
        const QImage badge =
            IntensityDropDown::badge(shown, 1.0, IntensityDropDown::Badge::labelled);
        const int side = IntensityDropDown::kLabelledBadgeSide;
        EXPECT_EQ(badge.size(), QSize(side, side));
        // Above the short label, inside the outline.
        const QColor top = badge.pixelColor(side / 2, int(std::ceil(tone->borderWidth)) + 1);
        EXPECT_EQ(top.rgb(), item.fill.rgb());
        EXPECT_EQ(tone->fill.rgb(), item.fill.rgb());
        // The short label is drawn in the tone's ink somewhere in the middle.
        bool inked = false;
        // Scans the middle row for a pixel that differs from the fill. Four pixels are left out at
        // each end so that an outline there cannot pass for the label.
        for (int x = 4; x < side - 4; ++x) {
            inked = inked || badge.pixelColor(x, side / 2).rgb() != tone->fill.rgb();
        }
        EXPECT_TRUE(inked);
    }
    // The first filter choice is the one that shows everything. It has no intensity class to
    // colour, so its badge stays transparent and only keeps the space.
    const QImage none =
        IntensityDropDown::badge(kShindoFilterChoices[0], 1.0, IntensityDropDown::Badge::labelled);
    EXPECT_EQ(none.pixelColor(9, 9).alpha(), 0) << "no class below -0.5: an empty space";
    EXPECT_EQ(
        labelText("stationMinShindoHelp"),
        u"低于该震度的测站不画。默认是「全部显示」，因为静止测站本身也要上色（否则看着像没数据）。"_s);
}

}  // namespace
}  // namespace varnek::testing
