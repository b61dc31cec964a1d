/*
 * Lays out the sound part of the settings page: two switches, four intensity pickers, two
 * acceleration pickers, a row of audition buttons, and last the speech block. The switches and
 * pickers read and write Settings through the page builder, so no state is held here. The audition
 * buttons bypass the settings and call the audio service directly. The order of the calls in
 * addSoundAndVoice is the order on the page, and its header has to come first because it opens the
 * group that the rest belongs to.
 */
#include <QPushButton>

#include "async/unawaited_task.h"
#include "hazard/shindo_choice.h"
#include "services/sound/audio_service.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/settings/sections/threshold_pickers.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/flow_layout.h"

namespace varnek::settings_sections {
namespace {

// The texts of each entry are given in the order Chinese, English, Japanese, Korean.
constexpr LocalizedText kSoundTitle{u"音效与语音", u"Sound & voice", u"音と音声", u"소리 및 음성"};
constexpr LocalizedText kSoundSwitch{u"提示音", u"Alert sound", u"警報音", u"경보음"};
constexpr LocalizedText kSpeechSwitch{u"语音播报（TTS）", u"Voice (TTS)", u"音声読み上げ（TTS）",
                                      u"음성(TTS)"};
constexpr LocalizedText kQuakeInfoThreshold{u"地震信息更新音阈值",
                                            u"Earthquake-info update sound threshold",
                                            u"地震情報更新音のしきい値", u"지진 정보 갱신음 기준"};
constexpr LocalizedText kQuakeInfoHelp{
    u"推定震度达到这个值的新事件才响「地震信息更新」音。",
    u"The \"earthquake information updated\" sound plays only for new events whose estimated "
    u"intensity reaches this value.",
    u"推定震度がこの値に達した新しいイベントのみ「地震情報更新」音を鳴らします。",
    u"추정 진도가 이 값에 도달한 새 이벤트만 \"지진 정보 갱신\" 음이 울립니다."};
constexpr LocalizedText kLiveTier1{u"实时震度阈值 1", u"Live intensity threshold 1",
                                   u"リアルタイム震度しきい値 1", u"실시간 진도 기준 1"};
constexpr LocalizedText kLiveTier2{u"实时震度阈值 2", u"Live intensity threshold 2",
                                   u"リアルタイム震度しきい値 2", u"실시간 진도 기준 2"};
constexpr LocalizedText kLiveTier3{u"实时震度阈值 3", u"Live intensity threshold 3",
                                   u"リアルタイム震度しきい値 3", u"실시간 진도 기준 3"};
constexpr LocalizedText kLiveTiersHelp{
    u"三档各对应一个音（阈值 1 最低、阈值 3 最高）；第三档同时作为窗口置顶的强震动门槛。",
    u"The three tiers each map to a sound (tier 1 lowest, tier 3 highest);tier 3 also acts as the "
    u"strong-shake window-raise threshold.",
    u"3 段階にそれぞれ音が割り当てられ（1 が最低、3 が最高）、3 はウィンドウ前面表示の強震しきい値"
    u"も兼ねます。",
    u"세 단계에 각각 소리가 배정되며 (1이 가장 낮음, 3이 가장 높음);3은 창 앞으로 가져오기의 강진 "
    u"기준도 겸합니다."};
constexpr LocalizedText kPga1{u"实时 PGA 阈值 1", u"Live PGA threshold 1",
                              u"リアルタイム PGA しきい値 1", u"실시간 PGA 기준 1"};
constexpr LocalizedText kPga2{u"实时 PGA 阈值 2", u"Live PGA threshold 2",
                              u"リアルタイム PGA しきい値 2", u"실시간 PGA 기준 2"};
constexpr LocalizedText kAuditionCaption{
    u"试听（不受「提示音」开关影响）", u"Audition (ignores the sound switch)",
    u"試聴（警報音スイッチの影響なし）", u"듣기(경보음 스위치 영향 없음)"};

// In the order of the sounds; the same Chinese label in every language.
constexpr QStringView kAuditionLabels[]{
    u"地震信息更新",         u"紧急地震速报预报", u"紧急地震速报警报", u"紧急地震速报更新",
    u"紧急地震速报取消",     u"海啸注意报发表",   u"海啸警报发表",     u"大海啸警报发表",
    u"所有海啸警报全部取消", u"实时震度阈值 0",   u"实时震度阈值 1",   u"实时震度阈值 2",
    u"实时 PGA 阈值 1",      u"实时 PGA 阈值 2"};
// This checks only the number of labels. Their order must be kept in step with sound_id::kAll by
// hand, or a button would play a sound other than the one it names.
static_assert(std::size(kAuditionLabels) == sound_id::kAll.size());

// Makes one button for each sound and returns the box unplaced, so the caller has to add it to the
// page. The flow layout, the buttons and their connections belong to the box and go with it.
QWidget* auditionButtons(SettingsPageBuilder& page, AudioService* audio) {
    auto* box = new QWidget(page.page());
    box->setObjectName(QStringLiteral("auditions"));
    auto* flow = new FlowLayout(6, 6, box);
    flow->setContentsMargins(0, 2, 0, 2);
    for (std::size_t index = 0; index < sound_id::kAll.size(); ++index) {
        const SoundId sound = sound_id::kAll[index];
        QPushButton* button =
            makeWizardButton(WizardButtonKind::outlined, kAuditionLabels[index].toString(), box);
        // Object names count from 0 in the order of kAll: the first button is audition0, and the
        // one labelled 实时震度阈值 0 is audition9. Inserting a sound in the middle renames the ones
        // after it.
        button->setObjectName(QStringLiteral("audition%1").arg(index));
        button->setAccessibleName(button->text());
        // Without an audio service the buttons still show, greyed out, and no handler is connected
        // that could call through the null pointer.
        button->setEnabled(audio != nullptr);
        if (audio != nullptr) {
            // The handler copies the pointer and the sound id, so it does not depend on the loop
            // variables. The audio service is not owned here and must outlive the buttons.
            QObject::connect(button, &QPushButton::clicked, button, [audio, sound] {
                startUnawaited(QStringLiteral("sound test"), audio->test(sound));
            });
        }
        flow->addWidget(button);
    }
    return box;
}

}  // namespace

// Nothing here keeps the three intensity tiers or the two accelerations in order: each is the
// user's own pick.
void addSoundAndVoice(SettingsPageBuilder& page, AudioService* audio, TtsService* tts) {
    page.header(page.text(kSoundTitle));
    page.switchRow(QStringLiteral("soundEnabled"), page.text(kSoundSwitch),
                   &Settings::soundEnabled);
    page.switchRow(QStringLiteral("ttsEnabled"), page.text(kSpeechSwitch), &Settings::ttsEnabled);
    threshold_pickers::addIntensity(page, QStringLiteral("soundQuakeInfoThreshold"),
                                    page.text(kQuakeInfoThreshold), kShindoChoices,
                                    &Settings::soundQuakeInfoThreshold, page.text(kQuakeInfoHelp));
    // Keys and fields count the tiers from 0 while the titles count from 1, so soundShindo0 is
    // shown as threshold 1 and soundShindo2 as threshold 3. The audition labels count from 0 like
    // the keys.
    threshold_pickers::addIntensity(page, QStringLiteral("soundShindo0"), page.text(kLiveTier1),
                                    kShindoChoices, &Settings::soundShindo0);
    threshold_pickers::addIntensity(page, QStringLiteral("soundShindo1"), page.text(kLiveTier2),
                                    kShindoChoices, &Settings::soundShindo1);
    threshold_pickers::addIntensity(page, QStringLiteral("soundShindo2"), page.text(kLiveTier3),
                                    kShindoChoices, &Settings::soundShindo2,
                                    page.text(kLiveTiersHelp));
    // The unit is joined straight onto the number, so it brings its own space: 50 becomes "50
    // gal".
    const QString gal = QStringLiteral(" gal");
    // A stored value that is not in the list shows as its nearest item and stays stored until the
    // user picks: 120 shows as 100, which is 20 away, not as 150, which is 30 away.
    threshold_pickers::addInteger(page, QStringLiteral("soundPga1"), page.text(kPga1),
                                  {50, 100, 150, 200, 300, 400}, gal, &Settings::soundPga1);
    // Both lists contain 200 and 400, so a first threshold of 400 can stand beside a second of
    // 200.
    threshold_pickers::addInteger(page, QStringLiteral("soundPga2"), page.text(kPga2),
                                  {200, 400, 600, 800, 1000, 1500}, gal, &Settings::soundPga2);
    // The caption holds because the click handlers never look at soundEnabled.
    page.note(page.text(kAuditionCaption));
    page.add(auditionButtons(page, audio));
    // addSpeech adds a block without a section header, so it stays in the group opened above.
    addSpeech(page, tts);
}

}  // namespace varnek::settings_sections
