/*
 * Drives the setup wizard through its four steps as a user would, with clicks and typed keys. The
 * fixture opens the wizard on given settings and finds widgets by object name; edits go into a
 * draft, and Skip or Finish hands a settings record over, which the tests compare as JSON with the
 * input. Widgets are often looked up anew after a step or language change instead of being kept.
 * Several tests separate what changes at once in the draft from what appears only at the next
 * redraw.
 */
#include <QLineEdit>
#include <QRegularExpression>

#include "hazard/shindo_choice.h"
#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "theme/jma_palette.h"
#include "ui/settings/controls/intensity_drop_down.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/controls/voice_drop_down.h"
#include "ui/settings/setup_wizard_parts.h"
#include "wizard_fixture.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

class SetupWizardTest : public testing::WizardFixture {};

TEST_F(SetupWizardTest, DefaultsOpenOnTheLocationStepAndSkipHandsBackTheInput) {
    Settings input;
    input.ttsEnabled = false;
    SetupWizard& shown = open(input);
    EXPECT_EQ(shown.step(), 0);
    EXPECT_EQ(labelText("wizardStep"), u"第 1 / 4 步"_s);
    EXPECT_EQ(labelText("locationStatus"), WizardStrings::forLanguage(u"zh").locationMissing);
    EXPECT_EQ(child("back"), nullptr);
    EXPECT_EQ(child<QAbstractButton>("next")->text(), u"下一步"_s);

    // Edits of the draft are dropped by Skip.
    child<QLineEdit>("localName")->setText(u"somewhere"_s);
    // setText() does not emit textEdited, but a typed key does, so the field has really been
    // edited by a user from the wizard's point of view.
    QTest::keyClicks(child<QLineEdit>("localName"), u"x"_s);
    press("next");
    // The input has speech off, so this press turns it on in the draft. Together with the name,
    // that makes two edits that Skip has to drop.
    press("ttsEnabled");
    EXPECT_TRUE(shown.draft().ttsEnabled);
    press("skip");
    ASSERT_TRUE(handedOver.has_value());
    EXPECT_TRUE(handedOver->setupDone);
    // The record handed back is the input with setupDone set and no other difference.
    Settings expected = input;
    expected.setupDone = true;
    EXPECT_EQ(asJson(*handedOver), asJson(expected));
}

TEST_F(SetupWizardTest, FinishWithUntouchedPagesHandsOverTheSameRecord) {
    Settings input;
    input.localLat = u"33.5"_s;
    // Visiting the sounds page must not round 4.2 to the choice it shows. The JSON comparison at
    // the end would catch that, as it covers the whole record.
    input.soundShindo1 = 4.2;  // shown as its nearest choice, never written
    open(input);
    goToStep(3);
    EXPECT_EQ(child("next"), nullptr);
    EXPECT_EQ(child<QAbstractButton>("finish")->text(), u"完成设置"_s);
    EXPECT_NE(child("back"), nullptr);
    press("finish");
    ASSERT_TRUE(handedOver.has_value());
    Settings expected = input;
    expected.setupDone = true;
    EXPECT_EQ(asJson(*handedOver), asJson(expected));
}

TEST_F(SetupWizardTest, APickWritesFourDecimalsFillsTheFieldsAndNamesTheNearestCity) {
    Settings input;
    input.localName = u"家"_s;
    // The name changes only when a city of the catalogue is near. At sea, or while the catalogue
    // is still loading, the name typed before stays, but the coordinates are written in each case.
    struct Case {
        const char* what;
        Catalogue catalogue;
        LatLng point;
        QString name;
    } cases[] = {
        {"near Tokyo", Catalogue::small, {35.68123, 139.76712}, u"東京"_s},
        {"far at sea", Catalogue::small, {30.0, 160.0}, u"家"_s},
        {"no catalogue yet", Catalogue::loading, {35.68123, 139.76712}, u"家"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new scope, so the state of one catalogue does not carry over to the
        // next case.
        freshScope();
        SetupWizard& shown = open(input, c.catalogue);
        shown.pick(c.point);
        const QString lat = QString::number(c.point.latitude, 'f', 4);
        const QString lon = QString::number(c.point.longitude, 'f', 4);
        EXPECT_EQ(shown.draft().localLat, lat);
        EXPECT_EQ(shown.draft().localLon, lon);
        EXPECT_EQ(shown.draft().localName, c.name);
        EXPECT_EQ(child<QLineEdit>("localLat")->text(), lat);
        EXPECT_EQ(child<QLineEdit>("localLon")->text(), lon);
        EXPECT_EQ(child<QLineEdit>("localName")->text(), c.name);
        EXPECT_EQ(labelText("locationStatus"), c.name + u"（"_s + lat + u", "_s + lon + u"）"_s);
    }
    // The loop computes its expected text with the same formatting, so the digits are checked once
    // more as literals: 35.68123 becomes 35.6812 and 139.76712 becomes 139.7671.
    EXPECT_EQ(wizard->draft().localLat, u"35.6812"_s);
    EXPECT_EQ(wizard->draft().localLon, u"139.7671"_s);
}

TEST_F(SetupWizardTest, AClickThroughTheHintChipPicksOnTheMap) {
    SetupWizard& shown = open();
    auto* box = child<WizardMapBox>("mapBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), 236);  // 31 % of 760
    const QPoint onChip = box->chip()->geometry().center();
    // The chip lies over the map, yet the widget found at its centre has to be the map itself. If
    // the chip took mouse events, clicks on it would be lost to the map.
    QWidget* hit = box->childAt(onChip);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, &box->map().mapWidget());
    // The point is in the coordinates of the box and has to be converted, because the mouse events
    // below go straight to the map widget.
    const QPointF at = hit->mapFrom(box, onChip);
    clock.advance(400);
    QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QCoreApplication::processEvents();
    // The exact position depends on the map's view, so only the form is checked: an optional minus
    // sign and exactly four decimals.
    static const QRegularExpression fourDecimals(u"^-?\\d+\\.\\d{4}$"_s);
    EXPECT_TRUE(fourDecimals.match(shown.draft().localLat).hasMatch())
        << shown.draft().localLat.toStdString();
    EXPECT_TRUE(fourDecimals.match(shown.draft().localLon).hasMatch())
        << shown.draft().localLon.toStdString();
}

TEST_F(SetupWizardTest, TypingChangesTheDraftAtOnceAndTheStatusLineAtTheNextRedraw) {
    Settings input;
    input.localLon = u"139.7"_s;
    SetupWizard& shown = open(input);
    const QString missing = labelText("locationStatus");
    QTest::keyClicks(child<QLineEdit>("localLat"), u"35.5"_s);
    EXPECT_EQ(shown.draft().localLat, u"35.5"_s);
    // The draft is already complete here, but typing alone does not refresh the status line.
    EXPECT_EQ(labelText("locationStatus"), missing);
    press("next");
    press("back");
    // Leaving the step and coming back redraws it. With no place name the coordinates stand in for
    // the name, which is why they appear twice, first in plain and then in full-width brackets.
    EXPECT_EQ(labelText("locationStatus"), u"(35.5, 139.7)（35.5, 139.7）"_s);
    EXPECT_EQ(child<QLineEdit>("localLat")->text(), u"35.5"_s) << "the field kept its text";
}

TEST_F(SetupWizardTest, CoordinatesThatAreNoNumberInRangeGetANoteButNeverBlockNext) {
    SetupWizard& shown = open();
    struct Case {
        // The limits themselves are valid, as -90 shows. An empty field gets no note, and spaces
        // around a number are ignored.
        const char* field;
        QString typed;
        QString note;  // empty: none shown
    } cases[] = {
        {"localLat", u"95"_s, u"纬度应为 -90 到 90 之间的数字"_s},
        {"localLat", u"abc"_s, u"纬度应为 -90 到 90 之间的数字"_s},
        {"localLat", u"-90"_s, {}},
        {"localLat", {}, {}},
        {"localLon", u"180.5"_s, u"经度应为 -180 到 180 之间的数字"_s},
        {"localLon", u" 139.7 "_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QLatin1String(c.field) + u' ' + c.typed).toStdString());
        auto* edit = child<QLineEdit>(c.field);
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        auto* note = child<QLabel>((std::string(c.field) + "Note").c_str());
        ASSERT_NE(note, nullptr);
        // The note widget exists in every case and only its visibility changes. isVisibleTo() asks
        // relative to the wizard, so the answer does not depend on whether the window itself is on
        // screen.
        EXPECT_EQ(note->isVisibleTo(&shown), !c.note.isEmpty());
        EXPECT_EQ(note->isVisibleTo(&shown) ? note->text() : QString(), c.note);
    }
    child<QLineEdit>("localLat")->setText(u"abc"_s);
    QTest::keyClicks(child<QLineEdit>("localLat"), u"d"_s);
    // A value that is no number does not stop the step, and the draft keeps it exactly as typed.
    press("next");
    EXPECT_EQ(shown.step(), 1);
    EXPECT_EQ(shown.draft().localLat, u"abcd"_s);

    // The note follows the draft's language.
    QTest::keyClick(child<QComboBox>("appLanguage"), Qt::Key_Down);
    press("back");
    EXPECT_EQ(labelText("localLatNote"), u"Latitude must be a number from -90 to 90"_s);
}

TEST_F(SetupWizardTest, EnglishOnTheVoiceStepSwitchesEveryWizardTextAndSkipKeepsTheOldLanguage) {
    Settings input;
    // A Chinese voice is chosen at first, which makes it visible that a change of language clears
    // the voice.
    input.ttsVoice = u"Huihui"_s;
    SetupWizard& shown = open(input);
    goToStep(1);
    child("appLanguage")->setFocus();
    QTest::keyClick(child<QComboBox>("appLanguage"), Qt::Key_Down);
    EXPECT_EQ(shown.draft().appLanguage, u"en"_s);
    // The one choice sets both the interface and the speech language, and the voice returns to
    // Auto because it belonged to the old language.
    EXPECT_EQ(shown.draft().ttsLanguage, u"en"_s);
    EXPECT_EQ(shown.draft().ttsVoice, QString());
    EXPECT_EQ(labelText("wizardStep"), u"Step 2 of 4"_s);
    EXPECT_EQ(labelText("wizardTitle"), u"Setup"_s);
    EXPECT_EQ(labelText("stepTitle"), u"Voice announcements"_s);
    // Covers CJK punctuation, kana and ideographs, Hangul syllables and full-width forms. Labels
    // and buttons are searched, but not the entries of the drop-downs.
    static const QRegularExpression cjk(
        u"[\\x{3000}-\\x{9FFF}\\x{AC00}-\\x{D7AF}\\x{FF00}-\\x{FFEF}]"_s);
    for (auto* label : wizard->findChildren<QLabel*>()) {
        if (label->isVisibleTo(&shown)) {
            EXPECT_FALSE(cjk.match(label->text()).hasMatch()) << label->text().toStdString();
        }
    }
    for (auto* button : wizard->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&shown)) {
            EXPECT_FALSE(cjk.match(button->text()).hasMatch()) << button->text().toStdString();
        }
    }
    EXPECT_EQ(child<QComboBox>("ttsVoice")->currentText(), u"Auto (by language)"_s);
    EXPECT_EQ(child<QComboBox>("appLanguage")->currentText(), u"English"_s);
    // The switch rewrites the texts of the page, and without care the keyboard user would lose the
    // place on it. The widget is looked up again before it is compared with the focus.
    EXPECT_EQ(child("appLanguage"), QApplication::focusWidget()) << "focus stays on the choice";
    press("skip");
    ASSERT_TRUE(handedOver.has_value());
    // Skip returns the settings from before the wizard, so the language and the voice are both
    // back although the wizard had already switched.
    EXPECT_EQ(handedOver->appLanguage, u"zh"_s);
    EXPECT_EQ(handedOver->ttsVoice, u"Huihui"_s);
}

TEST_F(SetupWizardTest, ThresholdsShowTheExactOrNearestChoiceAndWriteOnlyAChoice) {
    Settings input;
    // 4.2 and 4.75 are not values of a choice, so the page shows a neighbour for them; 5.5 is one
    // and shows as 震度 6 弱.
    input.soundQuakeInfoThreshold = 4.2;
    input.soundShindo0 = 4.75;
    input.soundShindo1 = 5.5;
    SetupWizard& shown = open(input);
    goToStep(2);
    EXPECT_EQ(child<QComboBox>("soundQuakeInfoThreshold")->currentText(), u"震度 4"_s);
    EXPECT_EQ(child<QComboBox>("soundShindo0")->currentText(), u"震度 5 弱"_s);
    EXPECT_EQ(child<QComboBox>("soundShindo1")->currentText(), u"震度 6 弱"_s);
    EXPECT_EQ(shown.draft().soundQuakeInfoThreshold, 4.2);
    EXPECT_EQ(shown.draft().soundShindo0, 4.75);

    // The step starts from the choice shown, 震度 4, and lands on the next one, so 4.5 is written in
    // place of 4.2. The row with 4.75 keeps its value, although it shows the same text.
    QTest::keyClick(child<QComboBox>("soundQuakeInfoThreshold"), Qt::Key_Down);
    EXPECT_EQ(shown.draft().soundQuakeInfoThreshold, 4.5);
    EXPECT_EQ(child<QComboBox>("soundQuakeInfoThreshold")->currentText(), u"震度 5 弱"_s);
    EXPECT_EQ(shown.draft().soundShindo0, 4.75) << "the other rows wrote nothing";
}

TEST_F(SetupWizardTest, TheBadgeIsTheTonesFillInsideItsInk) {
    const QImage badge = IntensityDropDown::badge(kShindoChoices[4], 1.0);  // 震度 5 弱
    const JmaColorTone* tone = jma_palette::jmaToneForCode(*kShindoChoices[4].iconName());
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(badge.size(), QSize(14, 14));
    // Three samples describe the badge of 14 by 14: the centre has the fill, the middle of the top
    // edge has the ink, and the corner is transparent.
    EXPECT_EQ(QColor(badge.pixel(7, 7)), tone->fill);
    EXPECT_EQ(QColor(badge.pixel(7, 0)).rgb(), tone->ink.rgb());
    EXPECT_EQ(qAlpha(badge.pixel(0, 0)), 0) << "rounded corner";
}

TEST_F(SetupWizardTest, WithoutVoicesTheChoiceIsOffThereIsNoNoteAndTestStillSpeaks) {
    // An empty list of voices, set up before the wizard opens and reads it.
    startSpeech({});
    SetupWizard& shown = open();
    goToStep(1);
    auto* voices = child<VoiceDropDown>("ttsVoice");
    EXPECT_FALSE(voices->isEnabled());
    EXPECT_EQ(voices->currentText(), WizardStrings::forLanguage(u"zh").voiceAuto);
    EXPECT_EQ(child("missingVoice"), nullptr);
    press("testVoice");
    // Lets the scripted speech run to its end, so that the spoken texts below are complete.
    script.drain();
    EXPECT_EQ(script.spokenTexts(),
              QStringList{WizardStrings::forLanguage(u"zh").voiceTestSentence.toString()});
    // The test sentence goes out as urgent, and it is spoken although speech is off in the draft.
    EXPECT_EQ(script.urgentFlags(), QList<bool>{true});
    EXPECT_FALSE(shown.draft().ttsEnabled) << "the test leaves the draft alone";
}

TEST_F(SetupWizardTest, VoicesListAfterAutoAndTheTestUsesTheDraftsLanguageAndVoice) {
    startSpeech({{u"Huihui"_s, u"zh-CN"_s}, {u"Yaoyao"_s, u"zh-CN"_s}});
    Settings input;
    input.appLanguage = u"ja"_s;
    input.ttsLanguage = u"ja"_s;
    input.ttsVoice = u"Haruka"_s;  // not installed
    TtsSettings service = tts->settings();
    // The service starts in the same language as the draft. With only Chinese voices installed,
    // the note about a missing Japanese voice appears.
    service.language = TtsLanguage::ja;
    tts->setSettings(service);
    SetupWizard& shown = open(input);
    goToStep(1);
    auto* voices = child<VoiceDropDown>("ttsVoice");
    // Auto comes first and the two installed voices follow. Haruka gets no entry, so the list
    // falls back to index 0.
    ASSERT_EQ(voices->count(), 3);
    EXPECT_EQ(voices->itemText(1), u"Huihui"_s);
    EXPECT_EQ(voices->currentIndex(), 0) << "a name not installed shows Auto";
    EXPECT_EQ(labelText("missingVoice"),
              WizardStrings::forLanguage(u"ja").missingVoice(u"日本語"_s));
    EXPECT_TRUE(labelText("missingVoice").contains(u"日本語"_s));

    QTest::keyClick(voices, Qt::Key_Down);
    EXPECT_EQ(shown.draft().ttsVoice, u"Huihui"_s);
    QTest::keyClick(child("ttsVoice"), Qt::Key_Down);
    EXPECT_EQ(shown.draft().ttsVoice, u"Yaoyao"_s);
    press("testVoice");
    script.drain();
    EXPECT_EQ(script.spokenTexts(),
              QStringList{WizardStrings::forLanguage(u"ja").voiceTestSentence.toString()});
    // The test passes the draft's language and voice on to the service and switches speech on
    // there, which is how the note can disappear later.
    EXPECT_EQ(tts->settings().language, TtsLanguage::ja);
    EXPECT_EQ(tts->settings().voiceName, u"Yaoyao"_s);
    EXPECT_TRUE(tts->settings().enabled);
    EXPECT_NE(child("missingVoice"), nullptr) << "the test does not redraw";
    // Next and back rebuild the page, and only then is the note worked out again from the
    // service's current voice.
    press("next");
    press("back");
    EXPECT_EQ(child("missingVoice"), nullptr) << "the service now finds the chosen voice";
}

TEST_F(SetupWizardTest, KeysMoveThroughThePageThenSkipBackAndThePrimaryButton) {
    SetupWizard& shown = open();
    goToStep(1);
    child("testVoice")->setFocus();
    // testVoice is the last control on the page, so Tab goes on to the footer, where Skip comes
    // first and the primary button last.
    for (const char* next : {"skip", "back", "next"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child(next)) << next;
    }
    QWidget* language = child("appLanguage");
    ASSERT_NE(language, nullptr);
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child("ttsEnabled"));
    EXPECT_EQ(child("ttsEnabled")->accessibleName(), u"启用语音播报"_s);
    EXPECT_EQ(language->accessibleName(), u"界面与播报语言"_s);
    EXPECT_EQ(child("ttsVoice")->accessibleName(), u"嗓音"_s);

    // Enter outside a drop-down presses the primary button; the wizard describes the new step.
    child("ttsEnabled")->setFocus();
    // The focus is on a switch, not on a button, and Return still moves the wizard forward.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shown.step(), 2);
    EXPECT_EQ(shown.accessibleDescription(), u"第 3 / 4 步"_s);

    press("back");
    press("back");
    child<QLineEdit>("localLat")->setFocus();
    // Key_Enter is the key on the number pad, Key_Return the main one. Both work, and a text field
    // does not keep the key for itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(shown.step(), 1);
    press("back");
    auto* box = child<WizardMapBox>("mapBox");
    EXPECT_EQ(box->accessibleName(), u"点击地图选择位置"_s);
    EXPECT_NE(box->focusPolicy() & Qt::TabFocus, 0);
}

TEST_F(SetupWizardTest, NarrowWindowsStackTheFieldsAndRowsAndShrinkTheMap) {
    open(Settings{}, Catalogue::small, QSize(500, 500));
    QCoreApplication::processEvents();
    auto* box = child<WizardMapBox>("mapBox");
    // 31 % of 500 would be 155, so the lower limit of 180 applies.
    EXPECT_EQ(box->height(), 180);
    const QRect name = child("localNameField")->geometry();
    const QRect lat = child("localLatField")->geometry();
    const QRect lon = child("localLonField")->geometry();
    EXPECT_LT(name.bottom(), lat.top()) << "the place name has its own line";
    EXPECT_EQ(lat.top(), lon.top());
    EXPECT_NEAR(lat.width(), lon.width(), 1);

    wizard->resize(1000, 900);
    QCoreApplication::processEvents();
    // 31 % of 900 would be 279, so the upper limit of 260 applies. The map box is still the same
    // widget: resizing lays the page out again without rebuilding it.
    EXPECT_EQ(box->height(), 260);
    const QRect wideLat = child("localLatField")->geometry();
    const QRect wideName = child("localNameField")->geometry();
    // Once there is room, name and coordinates share one line, with the name twice as wide as a
    // coordinate. The tolerance of 2 pixels leaves room for the rounding of the layout.
    EXPECT_EQ(wideLat.top(), wideName.top());
    EXPECT_NEAR(wideName.width(), 2 * wideLat.width(), 2);
    EXPECT_LE(child("wizardFooter")->width(), SetupWizard::kMaxContentWidth);
}

}  // namespace
}  // namespace varnek
