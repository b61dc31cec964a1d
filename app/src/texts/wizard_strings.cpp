/*
 * Holds the setup wizard's texts as four constant tables and selects one of them by language code.
 * A caller gets a reference from forLanguage, reads the plain texts straight from its fields, and
 * calls step or missingVoice for the texts that need a value put in. Each table also carries its
 * own language, which step uses to choose the word order, so that field has to agree with the
 * language the texts are written in. Switching the language means fetching another table; the
 * tables themselves do not change.
 */
#include "texts/wizard_strings.h"

#include "texts/localized_text.h"

namespace varnek {
namespace {

// Designated initialisers must follow the order in which the struct declares its fields, so a new
// text goes to the same place in the struct and in all four tables. A field left out here still
// compiles and becomes an empty view, which would show up only as a blank text. The views refer to
// string literals, which live as long as the program, so no table owns or frees any text. This
// table also serves the codes that have no table of their own.
constexpr WizardStrings kZh{
    .lang = TtsLanguage::zh,
    .title = u"设置向导",
    .intro = u"四步配好Dovran防灾：所在地 → 播报 → 提示音 → 数据源",
    .back = u"上一步",
    .next = u"下一步",
    .finish = u"完成设置",
    .skip = u"跳过",
    .locationTitle = u"你的所在地",
    .locationHelp =
        u"预警倒计时、震中距离、本地震感推算都要用到它。在地图上点出位置，或者直接填经纬度。",
    .locationMapHint = u"点击地图选择位置",
    .placeNameLabel = u"地名（可留空）",
    .latitudeLabel = u"纬度",
    .longitudeLabel = u"经度",
    .locationMissing = u"尚未设置所在地（地震波抵达倒计时会一直提示）",
    .voiceTitle = u"语音播报",
    .voiceHelp =
        u"地震信息、紧急地震速报、海啸警报都可以念出来。选定语言后系统会挑对应语种的嗓音。",
    .languageLabel = u"界面与播报语言",
    .voiceEnable = u"启用语音播报",
    .voiceLabel = u"嗓音",
    .voiceAuto = u"自动（按语言挑）",
    .missingVoiceTemplate =
        u"系统里没有{lang}嗓音，会用默认嗓音念。可在 Windows「设置 → 时间和语言 → 语音」里添加。",
    .voiceTest = u"试听",
    .voiceTestSentence = u"这是Dovran防灾的语音播报试听，地震信息将用这个嗓音念出。",
    .translationNote = u"界面文本的多语言正在逐步覆盖，当前向导与语音播报已完整支持所选语言。",
    .alertsTitle = u"提示音与震度阈值",
    .alertsHelp = u"震度达到哪一级才响？三档从低到高各对应一个音，地震信息更新音单独设门槛。",
    .alertsEnable = u"启用提示音",
    .quakeUpdateThreshold = u"地震信息更新音阈值",
    .liveTier1 = u"实时震度阈值 1（最低）",
    .liveTier2 = u"实时震度阈值 2（中）",
    .liveTier3 = u"实时震度阈值 3（最高）",
    .raiseOnAlert = u"新预警自动置顶",
    .sourcesTitle = u"数据源与地图显示",
    .sourcesHelp =
        u"默认打开日本（K-NET / SeisJS）、中国台湾（P-Alert）、韩国（KMA）。S-net "
        u"是海域观测网，只在关心海啸时才用得上。",
    .sourcesLabel = u"数据源",
    .layersLabel = u"地图显示",
    .knetLabel = u"K-NET（日本 陆地强震计网）",
    .snetLabel = u"S-net（日本海域观测网）",
    .seisjsLabel = u"SeisJS（日本 实时震度）",
    .palertLabel = u"P-Alert（中国台湾 强震预警）",
    .kmaLabel = u"KMA（韩国 地震预警）",
    .stationDetailsLabel = u"放大后显示测站信息",
    .rankingLabel = u"显示测站震度排行",
    .countdownLabel = u"显示地震波抵达倒计时",
};

// Neighbouring literals are joined by the compiler with nothing between them. In a long English
// text each piece but the last therefore ends in a space: "local " and "shaking" would otherwise
// run together. Quotation marks inside a text are escaped.
constexpr WizardStrings kEn{
    .lang = TtsLanguage::en,
    .title = u"Setup",
    .intro = u"Four steps: location → voice → alerts → data sources",
    .back = u"Back",
    .next = u"Next",
    .finish = u"Finish",
    .skip = u"Skip",
    .locationTitle = u"Where you are",
    .locationHelp =
        u"Used for the wave-arrival countdown, epicentre distance and the local "
        u"shaking estimate. Tap the map, or type your coordinates.",
    .locationMapHint = u"Tap the map to pick a location",
    .placeNameLabel = u"Place name (optional)",
    .latitudeLabel = u"Latitude",
    .longitudeLabel = u"Longitude",
    .locationMissing = u"No location yet (the countdown card will keep asking)",
    .voiceTitle = u"Voice announcements",
    .voiceHelp =
        u"Earthquake information, early warnings and tsunami advisories can be read "
        u"aloud. A voice matching the language is picked for you.",
    .languageLabel = u"Interface & voice language",
    .voiceEnable = u"Enable voice announcements",
    .voiceLabel = u"Voice",
    .voiceAuto = u"Auto (by language)",
    .missingVoiceTemplate =
        u"No {lang} voice is installed, so the default one is used. Add one "
        u"in Windows \"Settings → Time & language → Speech\".",
    .voiceTest = u"Test",
    .voiceTestSentence =
        u"This is a voice test. Earthquake information will be read in this voice.",
    .translationNote =
        u"Interface translation is being rolled out gradually; this wizard and "
        u"the voice announcements are fully localised.",
    .alertsTitle = u"Alert sounds and thresholds",
    .alertsHelp =
        u"Which intensity should ring? The three tiers map to three sounds; "
        u"earthquake updates have their own threshold.",
    .alertsEnable = u"Enable alert sounds",
    .quakeUpdateThreshold = u"Earthquake update threshold",
    .liveTier1 = u"Live intensity tier 1 (lowest)",
    .liveTier2 = u"Live intensity tier 2 (medium)",
    .liveTier3 = u"Live intensity tier 3 (highest)",
    .raiseOnAlert = u"Raise the window on new warnings",
    .sourcesTitle = u"Data sources and map layers",
    .sourcesHelp =
        u"On by default: Japan (K-NET / SeisJS), Taiwan, China (P-Alert) and Korea "
        u"(KMA). S-net is an offshore network, mostly useful when you care about "
        u"tsunamis.",
    .sourcesLabel = u"Data sources",
    .layersLabel = u"Map layers",
    .knetLabel = u"K-NET (Japan, land network)",
    .snetLabel = u"S-net (Japan, offshore network)",
    .seisjsLabel = u"SeisJS (Japan, live intensity)",
    .palertLabel = u"P-Alert (Taiwan, China)",
    .kmaLabel = u"KMA (Korea)",
    .stationDetailsLabel = u"Station details when zoomed in",
    .rankingLabel = u"Station intensity ranking",
    .countdownLabel = u"Wave arrival countdown",
};

// Long texts are split without spaces at the joins, since Japanese does not put spaces between
// words; a space added there would be visible in the wizard. The placeholder stands at the very
// start of the missing-voice text, directly before the particle, so the language name is inserted
// without a space after it.
constexpr WizardStrings kJa{
    .lang = TtsLanguage::ja,
    .title = u"初期設定",
    .intro = u"4 ステップ：所在地 → 音声 → 警報音 → データ源",
    .back = u"戻る",
    .next = u"次へ",
    .finish = u"設定を完了",
    .skip = u"スキップ",
    .locationTitle = u"あなたの所在地",
    .locationHelp =
        u"到達カウントダウン、震央距離、現在地の揺れの推定に使います。地図上で位置を"
        u"タップするか、緯度・経度を直接入力してください。",
    .locationMapHint = u"地図をタップして位置を選択",
    .placeNameLabel = u"地名（省略可）",
    .latitudeLabel = u"緯度",
    .longitudeLabel = u"経度",
    .locationMissing = u"所在地が未設定です（到達カウントダウンに案内が出続けます）",
    .voiceTitle = u"音声読み上げ",
    .voiceHelp =
        u"地震情報・緊急地震速報・津波警報を読み上げられます。言語を選ぶと、その言語の"
        u"音声が自動で選ばれます。",
    .languageLabel = u"表示と読み上げの言語",
    .voiceEnable = u"音声読み上げを有効にする",
    .voiceLabel = u"音声",
    .voiceAuto = u"自動（言語に合わせる）",
    .missingVoiceTemplate =
        u"{lang}の音声がインストールされていないため、既定の音声で読み上げ"
        u"ます。Windows の「設定 → 時刻と言語 → 音声」で追加できます。",
    .voiceTest = u"試聴",
    .voiceTestSentence =
        u"Dovran防災の音声読み上げのテストです。地震情報はこの音声で読み上げられます。",
    .translationNote =
        u"画面表示の多言語化は順次進めています。このウィザードと音声読み上げは"
        u"選択した言語に完全対応しています。",
    .alertsTitle = u"警報音と震度のしきい値",
    .alertsHelp =
        u"どの震度から鳴らしますか？3 段階がそれぞれ一つの音に対応し、地震情報の更新音"
        u"には別のしきい値を設定します。",
    .alertsEnable = u"警報音を有効にする",
    .quakeUpdateThreshold = u"地震情報更新音のしきい値",
    .liveTier1 = u"リアルタイム震度しきい値 1（最低）",
    .liveTier2 = u"リアルタイム震度しきい値 2（中）",
    .liveTier3 = u"リアルタイム震度しきい値 3（最高）",
    .raiseOnAlert = u"新しい警報でウィンドウを最前面に表示",
    .sourcesTitle = u"データ源と地図表示",
    .sourcesHelp =
        u"既定で日本（K-NET / SeisJS）、中国台湾（P-Alert）、韓国（KMA）がオンです。"
        u"S-net は海域の観測網で、津波が気になるときに役立ちます。",
    .sourcesLabel = u"データ源",
    .layersLabel = u"地図表示",
    .knetLabel = u"K-NET（日本 陸域強震観測網）",
    .snetLabel = u"S-net（日本 海域観測網）",
    .seisjsLabel = u"SeisJS（日本 リアルタイム震度）",
    .palertLabel = u"P-Alert（中国台湾 強震警報）",
    .kmaLabel = u"KMA（韓国 地震早期警報）",
    .stationDetailsLabel = u"拡大時に観測点の情報を表示",
    .rankingLabel = u"観測点の震度ランキングを表示",
    .countdownLabel = u"地震波の到達カウントダウンを表示",
};

// Korean separates words with spaces, so the pieces of a long text end in one, as in the English
// table. The placeholder is followed by a space for the same reason. It must be spelled exactly
// "{lang}" in every table, because missingVoice searches for that text and leaves any other
// spelling on screen.
constexpr WizardStrings kKo{
    .lang = TtsLanguage::ko,
    .title = u"초기 설정",
    .intro = u"네 단계: 위치 → 음성 → 경보음 → 데이터 소스",
    .back = u"이전",
    .next = u"다음",
    .finish = u"설정 완료",
    .skip = u"건너뛰기",
    .locationTitle = u"내 위치",
    .locationHelp =
        u"지진파 도달 카운트다운, 진앙 거리, 내 위치의 흔들림 추정에 쓰입니다. "
        u"지도에서 위치를 누르거나 위도와 경도를 직접 입력하세요.",
    .locationMapHint = u"지도를 눌러 위치 선택",
    .placeNameLabel = u"지명 (선택 사항)",
    .latitudeLabel = u"위도",
    .longitudeLabel = u"경도",
    .locationMissing = u"아직 위치가 없습니다 (도달 카운트다운 카드가 계속 안내합니다)",
    .voiceTitle = u"음성 안내",
    .voiceHelp =
        u"지진 정보, 긴급지진속보, 쓰나미 경보를 소리 내어 읽어 줍니다. 언어를 고르면 "
        u"그 언어에 맞는 음성이 자동으로 선택됩니다.",
    .languageLabel = u"화면 및 음성 언어",
    .voiceEnable = u"음성 안내 사용",
    .voiceLabel = u"음성",
    .voiceAuto = u"자동 (언어에 맞춤)",
    .missingVoiceTemplate =
        u"{lang} 음성이 설치되어 있지 않아 기본 음성으로 읽습니다. Windows "
        u"\"설정 → 시간 및 언어 → 음성\"에서 추가할 수 있습니다.",
    .voiceTest = u"미리 듣기",
    .voiceTestSentence = u"Dovran 방재 음성 안내 테스트입니다. 지진 정보는 이 음성으로 읽힙니다.",
    .translationNote =
        u"화면 텍스트의 다국어 지원은 차례로 넓혀 가고 있으며, 이 마법사와 음성 "
        u"안내는 선택한 언어를 완전히 지원합니다.",
    .alertsTitle = u"경보음과 진도 임계값",
    .alertsHelp =
        u"어느 진도부터 울릴까요? 세 단계가 낮은 순서대로 각각 하나의 소리에 대응하며, "
        u"지진 정보 업데이트음은 임계값을 따로 정합니다.",
    .alertsEnable = u"경보음 사용",
    .quakeUpdateThreshold = u"지진 정보 업데이트음 임계값",
    .liveTier1 = u"실시간 진도 임계값 1 (최저)",
    .liveTier2 = u"실시간 진도 임계값 2 (중간)",
    .liveTier3 = u"실시간 진도 임계값 3 (최고)",
    .raiseOnAlert = u"새 경보 시 창을 맨 위로",
    .sourcesTitle = u"데이터 소스와 지도 표시",
    .sourcesHelp =
        u"기본으로 일본 (K-NET / SeisJS), 중국 타이완 (P-Alert), 한국 (KMA)이 켜져 "
        u"있습니다. S-net은 해역 관측망으로, 쓰나미가 궁금할 때 주로 쓸모가 있습니다.",
    .sourcesLabel = u"데이터 소스",
    .layersLabel = u"지도 표시",
    .knetLabel = u"K-NET (일본 육상 강진계망)",
    .snetLabel = u"S-net (일본 해역 관측망)",
    .seisjsLabel = u"SeisJS (일본 실시간 진도)",
    .palertLabel = u"P-Alert (중국 타이완 강진 경보)",
    .kmaLabel = u"KMA (한국 지진 조기경보)",
    .stationDetailsLabel = u"확대 시 관측소 정보 표시",
    .rankingLabel = u"관측소 진도 순위 표시",
    .countdownLabel = u"지진파 도달 카운트다운 표시",
};

}  // namespace

// Returns a reference to one of the constant tables, so the result stays valid for the whole run
// and nothing is copied.
const WizardStrings& WizardStrings::forLanguage(QStringView languageCode) {
    // The tables are passed by position, in the order Chinese, English, Japanese, Korean. Swapping
    // two of them would compile without complaint, as they share one type, and show the wrong
    // language.
    return inLanguage(textLanguageOf(languageCode), kZh, kEn, kJa, kKo);
}

// Builds the whole phrase separately for each language because the order of the two numbers
// differs. For step 2 the results are "Step 2 of 4", "4 ステップ中 2", "4단계 중 2" and "第 2 / 4 步". The
// number is printed as passed, without a range check, so callers count from 1 up to kStepCount.
QString WizardStrings::step(int number) const {
    const QString n = QString::number(number);
    const QString total = QString::number(kStepCount);
    // The switch names every enumerator and has no default, which lets a compiler that checks
    // enumeration switches point here when a language is added.
    switch (lang) {
        case TtsLanguage::en:
            return QStringLiteral("Step ") + n + QStringLiteral(" of ") + total;
        case TtsLanguage::ja:
            return total + QStringLiteral(" ステップ中 ") + n;
        case TtsLanguage::ko:
            return total + QStringLiteral("단계 중 ") + n;
        // Chinese leaves the switch and uses the return below it, so the function returns a value
        // on every path, even for a language without a case.
        case TtsLanguage::zh:
            break;
    }
    return QStringLiteral("第 ") + n + QStringLiteral(" / ") + total + QStringLiteral(" 步");
}

// Fills the language name into this table's template. With "Japanese" the English text begins "No
// Japanese voice is installed". The name is inserted as given, so it should already be in the
// language of this table.
QString WizardStrings::missingVoice(const QString& languageName) const {
    // toString makes a separate string, and replace edits that one; the constant template keeps
    // its placeholder for the next call. Every occurrence is replaced, so a translation may use
    // the name more than once.
    return missingVoiceTemplate.toString().replace(QStringLiteral("{lang}"), languageName);
}

}  // namespace varnek
