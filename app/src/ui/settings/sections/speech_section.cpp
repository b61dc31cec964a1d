/*
 * Builds the speech settings as one block widget: headings, a status note, the broadcast language,
 * the voice, three sliders, the verbose switch, and the test and stop buttons. Each control writes
 * its field through a copy of the settings editor. The sliders have a follower each, while one
 * larger follower at the end refreshes the language, voice, switch and note together. It runs once
 * while the block is being built and again for newer settings, so the widgets it touches must
 * exist before it is registered. The speech service may be null; the settings can then still be
 * edited, but the note is hidden and the buttons are disabled.
 */
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/tts/tts_service.h"
#include "texts/tts_language.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/settings/controls/step_slider_row.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/controls/titled_row.h"
#include "ui/settings/controls/voice_drop_down.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/view_theme.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kSpeechHeading{u"语音播报（TTS）", u"Voice (TTS)", u"音声読み上げ（TTS）",
                                       u"음성(TTS)"};
constexpr LocalizedText kSpeechCaption{
    u"地震信息、紧急地震速报、海啸、实时震度与本地推算都会念出来",
    u"Earthquake info, emergency warnings, tsunami, live intensity and local estimates are all "
    u"read aloud",
    u"地震情報・緊急地震速報・津波・リアルタイム震度・ローカル推定をすべて読み上げます",
    u"지진 정보·긴급지진속보·쓰나미·실시간 진도·로컬 추정을 모두 읽어줍니다"};
constexpr LocalizedText kVoicesLoading{
    u"系统里还没读到嗓音（语音线程可能还在启动）",
    u"Voices not loaded yet (the speech thread may still be "
    u"starting)",
    u"音声がまだ読み込まれていません（音声スレッドが起動中の可能性）",
    u"음성을 아직 불러오지 못했습니다 (음성 스레드가 시작 중일 수 "
    u"있음)"};
// The language name goes between these two parts. Chinese and English need words before it,
// whereas the Japanese and Korean sentences begin with the name, so their first part is empty.
constexpr LocalizedText kMissingVoiceBefore{u"系统里没有", u"No ", u"", u""};
constexpr LocalizedText kMissingVoiceAfter{u"嗓音，会用默认嗓音念。",
                                           u" voice is installed; the default voice will be used.",
                                           u" の音声が見つからないため、既定の音声で読み上げます。",
                                           u" 음성이 없어 기본 음성으로 읽어줍니다."};
constexpr LocalizedText kAddVoiceHint{u"可在 Windows「设置 → 时间和语言 → 语音」里添加。",
                                      u"Add one under Windows Settings → Time & language → Speech.",
                                      u"Windows「設定 → 時刻と言語 → 音声認識」で追加できます。",
                                      u"Windows \"설정 → 시간 및 언어 → 음성\"에서 추가하세요."};
constexpr LocalizedText kBroadcastLanguage{u"播报语言", u"Broadcast language", u"読み上げ言語",
                                           u"음성 언어"};
constexpr LocalizedText kVoiceTitle{u"嗓音", u"Voice", u"音声", u"음성"};
constexpr LocalizedText kAutoVoice{u"自动（按语言挑）", u"Auto (by language)",
                                   u"自動（言語に応じて選択）", u"자동 (언어별 선택)"};
constexpr LocalizedText kRateTitle{u"语速", u"Speech rate", u"読み上げ速度", u"말하기 속도"};
constexpr LocalizedText kPitchTitle{u"音调", u"Pitch", u"ピッチ", u"음높이"};
constexpr LocalizedText kVolumeTitle{u"音量", u"Volume", u"音量", u"음량"};
constexpr LocalizedText kVerboseSwitch{u"详细播报（念出震级 / 深度 / 震度 / 来源）",
                                       u"Verbose (reads magnitude / depth / intensity / source)",
                                       u"詳細読み上げ（規模・深さ・震度・発信元を読み上げ）",
                                       u"상세 방송 (규모·깊이·진도·출처 읽기)"};
constexpr LocalizedText kTestSpeech{u"试听", u"Test", u"試聴", u"듣기"};
constexpr LocalizedText kStopSpeech{u"停止", u"Stop", u"停止", u"정지"};
// The follower picks the combo box item by casting the language to an int, so this order must
// match the enumerators' values, counted from 0. Otherwise the box would show another language
// than the stored one.
constexpr TtsLanguage kBroadcastLanguages[]{TtsLanguage::zh, TtsLanguage::en, TtsLanguage::ja,
                                            TtsLanguage::ko};

// The error flag chooses the colour: the theme's error colour when set, the muted text colour when
// not.
struct SpeechNote {
    QString text;
    bool error = false;
};

// What the speech service says about itself for the settings shown; nothing without one.
std::optional<SpeechNote> speechNote(const TtsService* tts, const Settings& settings,
                                     TextLanguage language) {
    if (tts == nullptr) {
        return std::nullopt;
    }
    // The checks run from the most to the least pressing. A status text from the service wins over
    // everything below, so a service that reports a status and has no voices shows the status, not
    // the loading text.
    if (tts->status().has_value()) {
        return SpeechNote{*tts->status(), true};
    }
    // An empty voice list counts as still loading, not as an error. It has to be tested before the
    // picked voice, or the user would be told to install a voice while the list is still empty.
    if (tts->voices().isEmpty()) {
        return SpeechNote{kVoicesLoading.in(language).toString(), false};
    }
    // There are voices and one is picked, so there is nothing to report.
    if (tts->pickedVoice().has_value()) {
        return std::nullopt;
    }
    // An unknown language code falls back to Chinese here just as in the combo box, so the note
    // names the language that the box shows.
    const QString name = tts_language::label(tts_language::fromCode(settings.ttsLanguage));
    return SpeechNote{kMissingVoiceBefore.in(language).toString() + name +
                          kMissingVoiceAfter.in(language).toString() +
                          kAddVoiceHint.in(language).toString(),
                      true};
}

// The label starts without text or colour; the caller sets both, the colour through paint.
QLabel* speechText(int pixelSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = withAppFont(label->font());
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Changes only the text colour and keeps the rest of the label's palette, so it can be called
// again on each refresh.
void paint(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

void addSpeech(SettingsPageBuilder& page, TtsService* tts) {
    const ColorScheme& colors = viewTheme(*page.page())->colors;
    const TextLanguage language = page.language();
    // A reference is enough while the block is being built, but the handlers below capture the
    // editor by value, because they run long after this function has returned.
    const SettingsEditor& editor = page.editor();
    auto* block = new QWidget(page.page());
    block->setObjectName(QStringLiteral("speechBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* divider = new QWidget(block);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1").arg(colors.outlineVariant.name()));
    column->addWidget(divider);

    QLabel* heading = speechText(13, block);
    heading->setText(page.text(kSpeechHeading));
    paint(heading, colors.primary);
    column->addWidget(heading);
    QLabel* caption = speechText(12, block);
    caption->setText(page.text(kSpeechCaption));
    paint(caption, colors.onSurfaceVariant);
    column->addWidget(caption);
    QLabel* note = speechText(12, block);
    note->setObjectName(QStringLiteral("speechNote"));
    column->addWidget(note);

    auto* broadcast = new QComboBox;
    broadcast->setObjectName(QStringLiteral("ttsLanguage"));
    for (const TtsLanguage spoken : kBroadcastLanguages) {
        broadcast->addItem(tts_language::label(spoken), tts_language::code(spoken));
    }
    // activated fires only for the user's own choice, not for setCurrentIndex, so showing the
    // settings never ends up here. Choosing the item that is already current fires too and writes
    // the same code again.
    QObject::connect(broadcast, &QComboBox::activated, broadcast, [broadcast, editor](int index) {
        // An invalid index or an item without a code is stored as "zh", so this control never
        // writes an empty language.
        const QString code = index >= 0 ? broadcast->itemData(index).toString() : QString();
        editor.write(&Settings::ttsLanguage, code.isEmpty() ? QStringLiteral("zh") : code);
    });
    column->addWidget(new TitledRow(page.text(kBroadcastLanguage), broadcast, block));

    auto* voice = new VoiceDropDown(page.text(kVoiceTitle));
    voice->setObjectName(QStringLiteral("ttsVoice"));
    QObject::connect(voice, &VoiceDropDown::chosen, voice,
                     [editor](const QString& name) { editor.write(&Settings::ttsVoice, name); });
    column->addWidget(new TitledRow(page.text(kVoiceTitle), voice, block));

    // One row of the table below. A further slider needs only another row, as the loop gives each
    // the same wiring.
    struct Slider {
        const char* key;
        LocalizedText title;
        double min;
        double max;
        double Settings::*field;
    };
    // Rate and pitch range evenly around 1.0, from 0.5 to 1.5; volume runs from 0.0 to 1.0.
    const Slider sliders[]{{"ttsRate", kRateTitle, 0.5, 1.5, &Settings::ttsRate},
                           {"ttsPitch", kPitchTitle, 0.5, 1.5, &Settings::ttsPitch},
                           {"ttsVolume", kVolumeTitle, 0.0, 1.0, &Settings::ttsVolume}};
    for (const Slider& slider : sliders) {
        // The field is copied out of the table row, since the table is a local array that is gone
        // by the time the user moves a slider.
        auto* row = new StepSliderRow(
            page.text(slider.title), slider.min, slider.max,
            [editor, field = slider.field](double value) { editor.write(field, value); }, block);
        row->setObjectName(QString::fromLatin1(slider.key));
        page.follow([row, field = slider.field](const Settings& settings) {
            row->showValue(settings.*field);
        });
        column->addWidget(row);
    }

    // Wired by hand because page.switchRow would add the row to the page as an item of its own,
    // outside this block.
    auto* verbose = new SwitchRow(page.text(kVerboseSwitch), block);
    verbose->setObjectName(QStringLiteral("ttsVerbose"));
    QObject::connect(verbose, &QAbstractButton::toggled, verbose,
                     [editor](bool on) { editor.write(&Settings::ttsVerbose, on); });
    column->addWidget(verbose);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* test = makeWizardButton(WizardButtonKind::outlined, page.text(kTestSpeech), block);
    test->setObjectName(QStringLiteral("ttsTest"));
    test->setIcon(material_icons::icon(u"record_voice_over", 16, colors.primary));
    QPushButton* stop = makeWizardButton(WizardButtonKind::outlined, page.text(kStopSpeech), block);
    stop->setObjectName(QStringLiteral("ttsStop"));
    stop->setIcon(material_icons::icon(u"stop", 16, colors.primary));
    for (QPushButton* button : {test, stop}) {
        button->setEnabled(tts != nullptr);
        buttons->addWidget(button);
    }
    // The stretch takes the spare width and keeps both buttons at their own size at the start of
    // the row.
    buttons->addStretch(1);
    // Both handlers call through the raw pointer, so they are connected only when there is a
    // service, which must then outlive the buttons.
    if (tts != nullptr) {
        QObject::connect(test, &QPushButton::clicked, test, [tts] { tts->preview(); });
        QObject::connect(stop, &QPushButton::clicked, stop, [tts] { tts->stop(); });
    }
    column->addLayout(buttons);

    const QString autoText = page.text(kAutoVoice);
    // Capturing by value also copies the colour scheme behind the colors reference, so later runs
    // use the colours the block was built with. The widget pointers are copied as they are, so the
    // follower must not run once the block is gone.
    page.follow([=](const Settings& settings) {
        {
            const QSignalBlocker quiet(broadcast);
            broadcast->setCurrentIndex(
                int(tts_language::fromCode(settings.ttsLanguage)));  // zh for anything else
        }
        // Without a service the list of voices is empty, but the stored voice name is still passed
        // on.
        voice->showVoices(autoText, tts != nullptr ? tts->voices() : QList<SpeechVoice>{},
                          settings.ttsVoice);
        {
            // setChecked would emit toggled, and the handler connected above would write the
            // settings back in the middle of a refresh.
            const QSignalBlocker quiet(verbose);
            verbose->setChecked(settings.ttsVerbose);
        }
        // Worked out afresh on each run, because a change of broadcast language can make the note
        // appear, change or vanish.
        const std::optional<SpeechNote> shown = speechNote(tts, settings, language);
        note->setText(shown ? shown->text : QString());
        note->setVisible(shown.has_value());
        paint(note, shown && shown->error ? colors.error : colors.onSurfaceVariant);
        // The block carries the note as its description too, so assistive tools get the warning
        // without finding the label; it is cleared when the note is hidden.
        block->setAccessibleDescription(shown ? shown->text : QString());
    });
    // The whole block is a single item, so it is placed and folded as one.
    page.add(block);
}

}  // namespace varnek::settings_sections
