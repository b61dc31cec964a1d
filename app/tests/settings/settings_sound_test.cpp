/*
 * Checks the sound and speech controls of the settings panel, both with their services and without
 * them. The audio service plays into a recorder and the speech service talks to a scripted engine,
 * so a test can read back what was played or spoken. Both are handed to open() as plain pointers,
 * and controls that need an absent service are disabled. Playing and speaking finish later than
 * the click, so those results are awaited with eventually().
 */
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "services/sound/audio_service.h"
#include "services/sound/sound_id.h"
#include "services/tts/tts_service.h"
#include "settings_panel_fixture.h"
#include "support/eventually.h"
#include "support/fakes/recording_sound_output.h"
#include "support/fakes/scripted_speech_engine.h"
#include "support/samples/test_sounds.h"
#include "ui/settings/controls/step_slider_row.h"
#include "ui/settings/controls/voice_drop_down.h"
#include "ui/widgets/view_theme.h"

namespace varnek::testing {
namespace {

using namespace Qt::StringLiterals;

// The panel with a sound player behind our recording output and a speech service behind a
// scripted engine.
class SettingsSoundTest : public SettingsPanelFixture {
protected:
    SettingsSoundTest() {
        EXPECT_TRUE(writeShippedSounds(sounds.filePath(u"shipped"_s)));
        auto recording = std::make_unique<RecordingSoundOutput>();
        // The raw pointer is taken before the move, since the service owns the recorder
        // afterwards.
        output = recording.get();
        audio = std::make_unique<AudioService>(
            clock, std::move(recording),
            SoundFolders{sounds.filePath(u"shipped"_s), sounds.filePath(u"user"_s),
                         sounds.filePath(u"cache"_s)});
    }
    // The panel must go first because it points to both services. Left to itself it would go last:
    // stack belongs to the base class, whose members are destroyed after audio and tts. The speech
    // service is disposed next, while the script behind its engine still exists.
    ~SettingsSoundTest() override {
        stack.reset();
        if (tts) {
            tts->dispose();
        }
    }

    // A speech service on the language with these voices, once its worker has answered.
    TtsService& speech(QList<SpeechVoice> voices, const QString& language = u"zh"_s) {
        // The script is filled before init() starts the engine that reads from it.
        script.voices = std::move(voices);
        tts = std::make_unique<TtsService>(clock, script.factory());
        TtsSettings settings;
        settings.language = tts_language::fromCode(language);
        tts->setSettings(settings);
        tts->init();
        // Either outcome ends the wait. An engine that fails never lists a voice, so waiting for
        // voices alone would run into the timeout.
        EXPECT_TRUE(testing::eventually(
            [this] { return !tts->voices().isEmpty() || tts->status().has_value(); }));
        return *tts;
    }
    // Gives an empty string both for a hidden note and for a missing one.
    QString note() const {
        auto* label = child<QLabel>("speechNote");
        return label != nullptr && label->isVisibleTo(panel) ? label->text() : QString();
    }
    QList<QPushButton*> auditions() const {
        QList<QPushButton*> buttons;
        // There is one button per sound, numbered from audition0 to audition13. A button that
        // isn't found stays in the list as null, so positions still match the numbers.
        for (int index = 0; index < 14; ++index) {
            buttons.append(child<QPushButton>(u"audition"_s + QString::number(index)));
        }
        return buttons;
    }

    // Declared before audio and therefore destroyed after it, so the folders last as long as the
    // service using them.
    QTemporaryDir sounds;
    // Not owned; it is valid as long as audio is.
    RecordingSoundOutput* output = nullptr;
    std::unique_ptr<AudioService> audio;
    // Declared before tts so that it outlives the service whose engine comes from its factory.
    EngineScript script;
    std::unique_ptr<TtsService> tts;
};

TEST_F(SettingsSoundTest, AuditionButtonsPlayTheirSoundWhateverTheSwitchAndNeedTheService) {
    Settings quiet;
    // Sound is switched off in the settings, yet an audition must still be heard.
    quiet.soundEnabled = false;
    open({.settings = quiet, .services = {.audio = audio.get()}});
    const QList<QPushButton*> buttons = auditions();
    QStringList labels;
    for (QPushButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        labels.append(button->text());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->accessibleName(), button->text());
    }
    EXPECT_EQ(labels,
              (QStringList{u"地震信息更新"_s, u"紧急地震速报预报"_s, u"紧急地震速报警报"_s,
                           u"紧急地震速报更新"_s, u"紧急地震速报取消"_s, u"海啸注意报发表"_s,
                           u"海啸警报发表"_s, u"大海啸警报发表"_s, u"所有海啸警报全部取消"_s,
                           u"实时震度阈值 0"_s, u"实时震度阈值 1"_s, u"实时震度阈值 2"_s,
                           u"实时 PGA 阈值 1"_s, u"实时 PGA 阈值 2"_s}));
    // Button 2 carries the label for the early warning alert, and exactly that sound file must
    // start.
    buttons[2]->click();
    ASSERT_TRUE(testing::eventually([this] { return !output->starts.empty(); }));
    EXPECT_EQ(output->startedNames(), QStringList{sound_id::fileName(SoundId::eewAlert)});
    EXPECT_TRUE(changes.empty()) << "an audition writes nothing";

    // The same settings without an audio service: now all the buttons are disabled, so it is the
    // service that counts and not the switch.
    open({.settings = quiet});
    for (QPushButton* button : auditions()) {
        EXPECT_FALSE(button->isEnabled());
    }
}

// The rate slider runs from 0.5 to 1.5 in steps of 0.1. A stored 2.0 puts the thumb on the last
// division, while the text and the accessible name still say 2.00.
TEST_F(SettingsSoundTest, SlidersClampTheThumbButShowAndKeepTheStoredValue) {
    Settings stored;
    stored.ttsRate = 2.0;
    stored.ttsVolume = 0.35;
    open({.settings = stored});
    auto* rate = child<StepSliderRow>("ttsRate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->slider()->value(), StepSliderRow::kDivisions);
    EXPECT_EQ(rate->valueText()->text(), u"2.00"_s);
    EXPECT_EQ(rate->slider()->accessibleName(), u"语速 2.00"_s);
    EXPECT_EQ(child<StepSliderRow>("ttsVolume")->valueText()->text(), u"0.35"_s);
    // Opening must not write the clamped value back; the stored rate stays until the user moves
    // the slider.
    EXPECT_TRUE(changes.empty());

    rate->slider()->setFocus();
    QTest::keyClick(rate->slider(), Qt::Key_Left);
    ASSERT_EQ(changes.size(), 1u);
    // The step counts from the thumb at 1.5 and not from the stored 2.0, so one step left gives
    // 1.4 rather than 1.9.
    EXPECT_DOUBLE_EQ(published.ttsRate, 1.4);
    EXPECT_EQ(rate->valueText()->text(), u"1.40"_s);
    QTest::keyClick(rate->slider(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(published.ttsRate, 0.5);
    QTest::keyClick(rate->slider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(published.ttsRate, 0.6);
    auto* volume = child<StepSliderRow>("ttsVolume");
    volume->slider()->setFocus();
    QTest::keyClick(volume->slider(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(published.ttsVolume, 1.0);
    // Once the user touches the slider, no published rate may lie above its range again.
    for (const Settings& change : changes) {
        EXPECT_LE(change.ttsRate, 1.5);
    }
}

// The panel offers no French, so it shows Chinese but leaves the stored value alone.
TEST_F(SettingsSoundTest, AStoredForeignLanguageShowsChineseAndIsWrittenOnlyOnAChoice) {
    Settings stored;
    stored.ttsLanguage = u"fr"_s;
    open({.settings = stored});
    auto* language = child<QComboBox>("ttsLanguage");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->currentText(), u"中文"_s);
    EXPECT_EQ(language->count(), 4);
    EXPECT_TRUE(changes.empty());
    language->setFocus();
    // Chinese is already the shown item, so it is chosen by going down to English and back up.
    // That makes two changes, the last of which stores zh in place of fr.
    QTest::keyClick(language, Qt::Key_Down);
    QTest::keyClick(child<QComboBox>("ttsLanguage"), Qt::Key_Up);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(published.ttsLanguage, u"zh"_s);
}

TEST_F(SettingsSoundTest, ANoteSaysWhenNoVoiceOfTheBroadcastLanguageIsInstalled) {
    Settings stored;
    stored.appLanguage = u"en"_s;
    stored.ttsLanguage = u"ja"_s;
    // The service has its own language setting and gets ja here, matching the panel's stored
    // broadcast language; the one installed voice is Chinese.
    TtsService& japanese = speech({{u"Huihui"_s, u"zh-CN"_s}}, u"ja"_s);
    open({.settings = stored, .services = {.tts = &japanese}});
    EXPECT_EQ(note(),
              u"No 日本語 voice is installed; the default voice will be used."
              u"Add one under Windows Settings → Time & language → Speech."_s);
    EXPECT_EQ(child<QLabel>("speechNote")->palette().color(QPalette::WindowText),
              viewTheme(*panel)->colors.error);
    // The warning is repeated as the accessible description of the block, so a screen reader can
    // give it too.
    EXPECT_EQ(child("speechBlock")->accessibleDescription(), note());
    auto* voices = child<VoiceDropDown>("ttsVoice");
    // Auto and Huihui: a voice of another language is still offered.
    EXPECT_EQ(voices->count(), 2);
    EXPECT_EQ(voices->currentText(), u"Auto (by language)"_s);

    child<QPushButton>("ttsTest")->click();
    ASSERT_TRUE(testing::eventually([this] { return !script.spokenTexts().isEmpty(); }));
    // Exactly one text was spoken, and it was marked urgent.
    EXPECT_EQ(script.urgentFlags(), QList<bool>{true});
    child<QPushButton>("ttsStop")->click();
    // The script is drained before counting, so the stop request has reached the engine; it
    // arrives there as a purge.
    script.drain();
    EXPECT_GE(script.purgeCount(), 1);
}

// A panel without a service shows no note at all, unlike one whose service is still starting. Test
// and Stop are disabled because they need the engine; language, pitch and verbosity are plain
// settings and still publish.
TEST_F(SettingsSoundTest, WithoutTheSpeechServiceOnlyAutoShowsAndTheOtherControlsStillWrite) {
    open();
    EXPECT_EQ(note(), QString());
    auto* voices = child<VoiceDropDown>("ttsVoice");
    EXPECT_EQ(voices->count(), 1);
    EXPECT_EQ(voices->currentText(), u"自动（按语言挑）"_s);
    EXPECT_FALSE(child<QPushButton>("ttsTest")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("ttsStop")->isEnabled());

    auto* language = child<QComboBox>("ttsLanguage");
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    EXPECT_EQ(published.ttsLanguage, u"en"_s);
    auto* pitch = child<StepSliderRow>("ttsPitch");
    pitch->slider()->setFocus();
    QTest::keyClick(pitch->slider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(published.ttsPitch, 1.1);
    press("ttsVerbose");
    EXPECT_FALSE(published.ttsVerbose);
}

TEST_F(SettingsSoundTest, TheServiceNotesFollowItsState) {
    // This service never gets init(), so it has neither voices nor a status, which is the state
    // the starting note describes.
    TtsService starting(clock, script.factory());
    open({.services = {.tts = &starting}});
    EXPECT_EQ(note(), u"系统里还没读到嗓音（语音线程可能还在启动）"_s);
    // Drops the panel that points to this service before the next one is set up.
    stack.reset();

    script.failure = u"no engine"_s;
    // There are no voices and the engine fails, so the wait inside speech() ends through the
    // status.
    TtsService& failing = speech({});
    open({.services = {.tts = &failing}});
    EXPECT_FALSE(note().isEmpty()) << "the service's status text";
    EXPECT_EQ(note(), *failing.status());
    failing.dispose();
    tts.reset();

    // Cleared before the next service is made, or its engine would fail as well.
    script.failure.clear();
    // A zh-CN voice counts as a voice for the language zh, so the region part doesn't prevent the
    // match.
    TtsService& voiced = speech({{u"Huihui"_s, u"zh-CN"_s}});
    open({.services = {.tts = &voiced}});
    EXPECT_EQ(note(), QString()) << "a voice of the language is installed";
}

}  // namespace
}  // namespace varnek::testing
