/*
 * Drives the settings panel with key presses and clicks, then checks both what it shows and what
 * it hands back. A test calls open(), finds widgets by object name, sends input and compares
 * published with the expected Settings. Values from outside go in through setSettings() and
 * setPolicy() instead, which must change the display as well. Publishing and saving are kept
 * apart, so several tests also check that no file was written.
 */
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>

#include "services/obs/obs_recorder.h"
#include "settings_panel_fixture.h"
#include "support/eventually.h"
#include "theme/app_theme.h"
#include "ui/legal/terms_document.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/sections/accent_swatches.h"
#include "ui/settings/setup_wizard_parts.h"

namespace varnek::testing {
namespace {

using namespace Qt::StringLiterals;

// Finds text fields and their notes; a note is a label whose object name is the field's name plus
// "Note", such as localLatNote.
class SettingsSectionsTest : public SettingsPanelFixture {
protected:
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    // A missing note and a hidden one both give an empty string. isVisibleTo(panel) asks whether
    // the note would show inside the panel, so the answer doesn't depend on the window being on
    // screen.
    QString fieldNote(const char* name) const {
        auto* note = child<QLabel>(QString::fromLatin1(name) + u"Note"_s);
        return note != nullptr && note->isVisibleTo(panel) ? note->text() : QString();
    }
};

// The text can change in two ways, by typing in the field or by setSettings(). Typing makes the
// field's own text the published one, so the caret must stay where the edit left it; a value from
// outside replaces the text and puts the caret at its end.
TEST_F(SettingsSectionsTest, AChangeFromOutsideMovesTheCaretToTheEndButTypingNeverMovesIt) {
    Settings settings;
    settings.localName = u"東京"_s;
    open({.settings = settings});
    QLineEdit* name = field("localName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), u"東京"_s);

    name->setFocus();
    // Position 1 lies between the two characters. After the x the caret belongs at 2, while a jump
    // to the end would show as 3.
    name->setCursorPosition(1);
    QTest::keyClicks(name, u"x"_s);
    EXPECT_EQ(published.localName, u"東x京"_s);
    EXPECT_EQ(name->cursorPosition(), 2) << "the published text is the field's own";
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(published.localName, u"東京"_s);
    EXPECT_EQ(name->cursorPosition(), 1);

    // Starts from the published value so that localName is the one setting that differs.
    Settings picked = published;
    picked.localName = u"宇和島市"_s;
    panel->setSettings(picked);
    EXPECT_EQ(name->text(), u"宇和島市"_s);
    // The new name has four characters, so 4 is its end.
    EXPECT_EQ(name->cursorPosition(), 4);
    EXPECT_FALSE(name->hasSelectedText());
}

// Coordinates are stored as text, so input out of range or not a number is still published; the
// note informs and blocks nothing.
TEST_F(SettingsSectionsTest, CoordinatesAreKeptAsTypedWithTheWizardsNotes) {
    open();
    QLineEdit* lat = field("localLat");
    lat->setFocus();
    QTest::keyClicks(lat, u"95"_s);
    EXPECT_EQ(published.localLat, u"95"_s);
    EXPECT_EQ(fieldNote("localLat"), u"纬度应为 -90 到 90 之间的数字"_s);
    // Two presses take 95 through 9 to an empty field.
    QTest::keyClick(lat, Qt::Key_Backspace);
    QTest::keyClick(lat, Qt::Key_Backspace);
    EXPECT_EQ(published.localLat, QString());
    EXPECT_EQ(fieldNote("localLat"), QString()) << "an emptied field has no note";

    QLineEdit* lon = field("localLon");
    lon->setFocus();
    QTest::keyClicks(lon, u"east"_s);
    EXPECT_EQ(published.localLon, u"east"_s);
    EXPECT_FALSE(fieldNote("localLon").isEmpty());
    // At this point longitude has a note and latitude has none, so equal widths show that a note
    // doesn't squeeze its field.
    EXPECT_EQ(lat->width(), lon->width());
}

TEST_F(SettingsSectionsTest, ChoosingJapaneseRelabelsThePanelAtOnceAndWritesNothing) {
    open();
    auto* language = child<QComboBox>("appLanguage");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->itemText(0), u"简体中文"_s);
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);  // a closed list picks the next item
    // Asserted, because the next press counts from this item: index 0 is zh, 1 is en and 2 is ja.
    ASSERT_EQ(published.appLanguage, u"en"_s);
    // The box is looked up again after a language change, so the test doesn't rely on the earlier
    // widget surviving the relabelling.
    QTest::keyClick(child<QComboBox>("appLanguage"), Qt::Key_Down);
    ASSERT_EQ(published.appLanguage, u"ja"_s);
    EXPECT_EQ(differingKeys(published, Settings{}), QStringList{u"appLanguage"_s});

    language = child<QComboBox>("appLanguage");
    EXPECT_EQ(labelText("panelTitle"), u"設定"_s);
    EXPECT_EQ(language->currentText(), u"日本語"_s);
    const QStringList items{language->itemText(0), language->itemText(1), language->itemText(2),
                            language->itemText(3)};
    // Just the Chinese entry is written differently from before, now in Japanese characters; the
    // other languages keep their own names.
    EXPECT_EQ(items, (QStringList{u"簡体中文"_s, u"English"_s, u"日本語"_s, u"한국어"_s}));
    EXPECT_EQ(child<QAbstractButton>("save")->text(), u"保存して閉じる"_s);
    EXPECT_EQ(child<SwitchRow>("autoZoom")->text(), u"自動ズーム"_s);
    EXPECT_EQ(language, QApplication::focusWidget()) << "focus stays on the choice";
    // A choice is published and relabels the panel, yet there is still no stored file.
    EXPECT_FALSE(file().has_value());
}

TEST_F(SettingsSectionsTest, TheSwatchesAreOneNamedRadioGroupRingingOnlyTheStoredIndex) {
    struct Case {
        const char* code;
        QStringList names;
    };
    // The position of a name is the index stored in themeSeed, so index 2 is pink in all four
    // languages.
    const Case cases[] = {
        {"zh", {u"蓝色"_s, u"绿色"_s, u"粉色"_s, u"紫色"_s, u"琥珀色"_s, u"青色"_s}},
        {"en", {u"Blue"_s, u"Green"_s, u"Pink"_s, u"Violet"_s, u"Amber"_s, u"Cyan"_s}},
        {"ja", {u"青"_s, u"緑"_s, u"ピンク"_s, u"紫"_s, u"琥珀"_s, u"シアン"_s}},
        {"ko", {u"파란색"_s, u"초록색"_s, u"분홍색"_s, u"보라색"_s, u"호박색"_s, u"청록색"_s}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.code);
        Settings settings;
        settings.appLanguage = QString::fromLatin1(item.code);
        settings.themeSeed = 2;
        open({.settings = settings});
        for (int index = 0; index < AccentSwatches::kCount; ++index) {
            auto* swatch = child<AccentSwatch>(u"swatch"_s + QString::number(index));
            ASSERT_NE(swatch, nullptr);
            EXPECT_EQ(swatch->accessibleName(), item.names[index]);
            // Compared for each index, so the test fails both when swatch 2 is unchecked and when
            // another one is checked as well.
            EXPECT_EQ(swatch->isChecked(), index == 2);
        }
    }

    // Continues on the last panel opened, the Korean one with seed 2. The Right key must move
    // focus and choice together, from 2 to 3.
    auto* pink = child<AccentSwatch>("swatch2");
    pink->setFocus();
    QTest::keyClick(pink, Qt::Key_Right);
    EXPECT_EQ(published.themeSeed, 3);
    EXPECT_TRUE(child<AccentSwatch>("swatch3")->hasFocus());
    EXPECT_TRUE(child<AccentSwatch>("swatch3")->isChecked());
    child<AccentSwatch>("swatch5")->click();
    EXPECT_EQ(published.themeSeed, 5);

    // These lie just outside the valid indexes 0 to 5. The panel must then check no swatch, rather
    // than fall back to the nearest one.
    for (const qint64 outside : {qint64(-1), qint64(6)}) {
        Settings settings = published;
        settings.themeSeed = outside;
        panel->setSettings(settings);
        for (const AccentSwatch* swatch : panel->findChildren<AccentSwatch*>()) {
            EXPECT_FALSE(swatch->isChecked()) << outside;
        }
    }
}

TEST_F(SettingsSectionsTest, TheSwatchesAreDrawnInTheirExactColours) {
    open();
    const QImage shot = stack->grab().toImage();
    for (int index = 0; index < AccentSwatches::kCount; ++index) {
        auto* swatch = child<AccentSwatch>(u"swatch"_s + QString::number(index));
        // The picture is of the whole stack, so the swatch's centre has to be mapped from its own
        // coordinates to the stack's.
        const QPoint centre = swatch->mapTo(stack.get(), swatch->rect().center());
        // Widget positions are in logical pixels and the image in device pixels. At a ratio of 2,
        // the point (30, 40) is read at (60, 80).
        const QPoint pixel = (QPointF(centre) * shot.devicePixelRatio()).toPoint();
        EXPECT_EQ(shot.pixelColor(pixel).rgb(), QColor::fromRgb(kThemeSeeds[index]).rgb()) << index;
    }
}

// The section follows the policy while the panel is open: setting a recorder adds it, and taking
// the recorder away removes it.
TEST_F(SettingsSectionsTest, TheObsSectionShowsOnlyWithARecorder) {
    open();
    EXPECT_EQ(child("obsTile"), nullptr);
    ObsRecorder recorder(clock);
    panel->setPolicy({}, {.obs = &recorder});
    ASSERT_NE(child("obsTile"), nullptr);
    QStringList headers;
    for (const QLabel* label : panel->findChildren<QLabel*>(u"sectionHeader"_s)) {
        headers.append(label->text());
    }
    // The OBS header must come fourth, between window and location. The second check takes
    // everything from index 5 on, so an extra or missing section fails too.
    EXPECT_EQ(headers.mid(0, 5),
              (QStringList{u"界面语言"_s, u"外观"_s, u"窗口"_s, u"OBS 联动录制"_s, u"所在地"_s}));
    EXPECT_EQ(headers.mid(5),
              (QStringList{u"地图图层"_s, u"本地震源推算"_s, u"海啸"_s, u"性能"_s, u"音效与语音"_s,
                           u"刷新"_s, u"法律与隐私"_s, u"诊断"_s}));
    // This also detaches the recorder, a local that ends with the test while the fixture's panel
    // lives on.
    panel->setPolicy({}, {});
    EXPECT_EQ(child("obsTile"), nullptr);
}

TEST_F(SettingsSectionsTest, TheTermsOpenInTheLanguageChosenAMomentBefore) {
    open();
    auto* language = child<QComboBox>("appLanguage");
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    ASSERT_EQ(published.appLanguage, u"en"_s);
    press("terms");
    QDialog* dialog = nullptr;
    // The dialog may need turns of the event loop to appear. The assertion stops the test before a
    // null dialog is used.
    ASSERT_TRUE(testing::eventually([&] {
        dialog = stack->findChild<QDialog*>(u"termsDocumentDialog"_s);
        return dialog != nullptr && dialog->isVisible();
    }));
    // English is published but not saved, so the dialog must follow the panel's current value and
    // not a stored one.
    EXPECT_EQ(dialog->windowTitle(), TermsDocument::forLanguage(u"en"_s).title);
    dialog->close();
    EXPECT_FALSE(file().has_value()) << "the language was not saved";
}

TEST_F(SettingsSectionsTest, TheRefreshCardStatesTheCadencesAndTakesNoInput) {
    open();
    QWidget* card = child("refreshCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(labelText("cadence0"), u"1 秒"_s);
    EXPECT_EQ(labelText("cadence1"), u"3 秒"_s);
    EXPECT_EQ(labelText("cadence2"), u"30 秒"_s);
    EXPECT_EQ(labelText("cadenceNote"), u"刷新节奏由上游发布频率决定，固定不可调。"_s);
    // With no focus policy on the children, neither Tab nor a click can put the keyboard inside
    // the card.
    for (const QWidget* inside : card->findChildren<QWidget*>()) {
        EXPECT_EQ(inside->focusPolicy(), Qt::NoFocus) << inside->objectName().toStdString();
    }
    // Clicks on the card's middle and on one of its values must both publish nothing.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    QTest::mouseClick(child("cadence1"), Qt::LeftButton);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SettingsSectionsTest, SwitchRowsToggleOnSpaceAndNameThemselves) {
    open();
    auto* zoom = child<SwitchRow>("autoZoom");
    EXPECT_EQ(zoom->accessibleName(), u"自动缩放"_s);
    EXPECT_EQ(zoom->accessibleDescription(), u"新事件时自动聚焦"_s);
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Space);
    // Space turns the switch off, as the setting is on by default; the next check shows that
    // nothing else changed with it.
    EXPECT_FALSE(published.autoZoom);
    EXPECT_EQ(differingKeys(published, Settings{}), QStringList{u"autoZoom"_s});
    EXPECT_EQ(
        labelText("trayNote"),
        u"缩到托盘后应用照常接收数据（音效、语音也在）。\n退出请用托盘图标右键菜单 → 退出。"_s);
    EXPECT_EQ(child<SwitchRow>("raiseOnAlert")->text(), u"预警 / 海啸 / 强震动时弹出窗口并置顶"_s);
    EXPECT_EQ(child<SwitchRow>("crashReporting")->text(), u"上报崩溃与错误"_s);
    press("pickLocation");
    EXPECT_EQ(picks, 1);
}

}  // namespace
}  // namespace varnek::testing
