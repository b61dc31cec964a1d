/*
 * Keeps the wording of the drill widgets as compile-time constants, so that a text is changed in
 * one place for all its languages. The strings of a LocalizedText stand in the order Chinese,
 * English, Japanese, Korean, and a widget takes one with in(language). Several texts are fragments
 * that carry their own spaces or separators, because the code joins them to other text without
 * adding any.
 */
#pragma once

#include "texts/localized_text.h"

// The fixed texts of the drill panel and its sample browser.
namespace varnek::drill_texts {

// Neighbouring literals join into one string, so only the commas separate the languages. A comma
// lost at the end of a group would merge two languages and shift those after it.
inline constexpr LocalizedText kExplanation{
    u"注入的预警会走完整链路：预警条、音效、自动聚焦、震波圈、行政区震度；来源标记为「演练」，"
    u"不影响真实数据。",
    u"Injected warnings go through the full pipeline: warning bar, sounds, auto-focus, wave "
    u"rings,Administrative intensity; source marked as \"drill\" and does not affect real data.",
    u"注入された警報は完全な経路を通ります：警報バー・効果音・自動フォーカス・震波リング・行政区震"
    u"度。ソースは「訓練」と表示され、実データには影響しません。",
    u"주입된 경보는 전체 경로를 거칩니다: 경보 바·효과음·자동 초점·지진파 링·행정구역 진도. "
    u"출처는 \"훈련\"으로 표시되며 실제 데이터에 영향 없음"};
inline constexpr LocalizedText kSpecialDrills{u"专项模拟", u"Special drills",
                                              u"専項シミュレーション", u"특수 훈련"};
inline constexpr LocalizedText kBrowseSamples{
    u"浏览 JMA XML 全套实例", u"Browse all JMA XML samples", u"JMA XML 全サンプルを閲覧",
    u"JMA XML 전체 샘플 보기"};
// Ends with its own colon, and with a space where the language's text has one, ready for more text
// to follow directly.
inline constexpr LocalizedText kLibraryPrefix{u"离线样例库：", u"Offline sample library: ",
                                              u"オフラインサンプル庫: ",
                                              u"오프라인 샘플 라이브러리: "};
inline constexpr LocalizedText kLibraryKinds{u"地震 / 海啸 / 火山",
                                             u"Earthquake / Tsunami / Volcano",
                                             u"地震 / 津波 / 火山", u"지진 / 쓰나미 / 화산"};
// A plain string view and not a LocalizedText: it has no in() and reads the same in every
// language.
inline constexpr QStringView kCurrentSample = u"当前：";
// The report count is part of the wording, as are the start time and length in the caption below,
// so a change to the replay means editing all four languages.
inline constexpr LocalizedText kTohoku{
    u"311 东北地方太平洋冲（15 报）", u"2011 Tohoku-Pacific coast (15 reports)",
    u"311 東北地方太平洋沖（15 報）", u"311 도호쿠 태평양 연안 (15보)"};
inline constexpr LocalizedText kTohokuCaption{
    u"按 2011-03-11 14:46:40.2 JST 的报文时间轴回放，约 2 分钟。",
    u"Replays the bulletin timeline from 2011-03-11 14:46:40.2 JST, about 2 minutes.",
    u"2011-03-11 14:46:40.2 JST の電文タイムラインを約 2 分間再生します。",
    u"2011-03-11 14:46:40.2 JST 전문 타임라인을 약 2분간 재생합니다."};
inline constexpr LocalizedText kPresets{u"一键预设", u"One-tap presets", u"ワンタッププリセット",
                                        u"원터치 프리셋"};
inline constexpr LocalizedText kCustom{u"自定义震源", u"Custom hypocenter", u"カスタム震源",
                                       u"사용자 정의 진원"};
inline constexpr LocalizedText kPlace{u"地名", u"Place name", u"地名", u"지명"};
inline constexpr LocalizedText kLatitude{u"纬度", u"Latitude", u"緯度", u"위도"};
inline constexpr LocalizedText kLongitude{u"经度", u"Longitude", u"経度", u"경도"};
inline constexpr LocalizedText kMagnitude{u"震级 M", u"Magnitude M", u"マグニチュード M",
                                          u"규모 M"};
inline constexpr LocalizedText kDepth{u"深度 km", u"Depth km", u"深さ km", u"깊이 km"};
// "{value}" stands for the fallback the drill uses instead.
inline constexpr LocalizedText kNotANumber{u"不是有效数字，将使用 {value}",
                                           u"Not a valid number; {value} will be used",
                                           u"有効な数値ではないため {value} を使用します",
                                           u"올바른 숫자가 아니어서 {value}을(를) 사용합니다"};
// The same wording as the place of the third row in drill_presets.cpp, but written separately.
// Change both if they are to stay equal.
inline constexpr LocalizedText kDefaultPlace{u"演练：宫城县冲", u"Drill: Off Miyagi Prefecture",
                                             u"訓練: 宮城県沖", u"훈련: 미야기현 앞바다"};

inline constexpr LocalizedText kPlumTitle{u"推定震源（PLUM）", u"Estimated hypocenter (PLUM)",
                                          u"推定震源（PLUM）", u"추정 진원 (PLUM)"};
inline constexpr LocalizedText kPlumSubtitle{
    u"橙色空心圆、不画震波", u"Hollow orange circle, no wave rings",
    u"橙色の空心円、震波は描画しない", u"주황색 빈 원, 지진파 미표시"};
// The 30 seconds are fixed in this text, while DrillStatusCard prints the interval it finds in the
// state. A new interval has to be written here too.
inline constexpr LocalizedText kRepeatTitle{u"自动重复（30 秒）", u"Auto repeat (30 s)",
                                            u"自動繰り返し（30 秒）", u"자동 반복 (30초)"};
inline constexpr LocalizedText kRepeatSubtitle{
    u"反复演练，保持预警常驻", u"Repeat drills to keep the warning active",
    u"繰り返し訓練して警報を常駐", u"반복 훈련으로 경보 상시 유지"};
inline constexpr LocalizedText kTsunamiTitle{
    u"海啸演练（橙色，中国岸段）", u"Tsunami drill (orange, China coastal segments)",
    u"津波訓練（橙色、中国沿岸区分）", u"쓰나미 훈련 (주황, 중국 연안 구간)"};
inline constexpr LocalizedText kTsunamiSubtitle{
    u"点亮真实海岸线段并闪烁", u"Lights up and flashes real coastal segments",
    u"実際の海岸線区分を点灯・点滅", u"실제 연안 구간을 점등하고 점멸"};

inline constexpr LocalizedText kTrigger{u"触发预警", u"Trigger warning", u"警報を発動",
                                        u"경보 발동"};
// DrillActionBar gives its two side buttons one shared width, taken from the longer of this text
// and kLift, so a longer translation here narrows the trigger.
inline constexpr LocalizedText kNextReport{u"下一报", u"Next report", u"次の報", u"다음 보"};
inline constexpr LocalizedText kLift{u"解除", u"Lifted", u"解除", u"해제"};

// Serves both as the idle label of DrillStatusCard and as the single line its lines() returns for
// an inactive state.
inline constexpr LocalizedText kNoDrill{u"尚未触发演练。", u"No drill triggered yet.",
                                        u"訓練はまだ開始されていません。",
                                        u"아직 훈련이 시작되지 않았습니다."};
// The closing space matters, since the number follows at once: "Depth " and "20" and "km" give
// "Depth 20km".
inline constexpr LocalizedText kDepthWord{u"深度 ", u"Depth ", u"深さ ", u"깊이 "};
// This and kLifted are appended to the report count and bring their own separator, as in "Report 2
// · Estimated hypocenter · Lifted".
inline constexpr LocalizedText kEstimated{u" · 推定震源", u" · Estimated hypocenter",
                                          u" · 推定震源", u" · 추정 진원"};
inline constexpr LocalizedText kLifted{u" · 已解除", u" · Lifted", u" · 解除", u" · 해제"};
inline constexpr LocalizedText kEvent{u"事件 ", u"Event ", u"イベント ", u"이벤트 "};
inline constexpr LocalizedText kEndDrill{u"结束演练并清除", u"End drill and clear",
                                         u"訓練を終了して消去", u"훈련 종료 및 초기화"};

// The sample browser.
inline constexpr LocalizedText kSearchHint{
    u"搜索标题、报种或文件名", u"Search title, report type or filename",
    u"タイトル・報種・ファイル名で検索", u"제목·보종·파일명 검색"};
// Names the absence of a filter, not a category: its chip carries no category value.
inline constexpr LocalizedText kAllCategories{u"全部", u"All", u"すべて", u"전체"};
inline constexpr LocalizedText kEarthquakeCategory{u"地震", u"Earthquake", u"地震", u"지진"};
inline constexpr LocalizedText kTsunamiCategory{u"海啸", u"Tsunami", u"津波", u"쓰나미"};
inline constexpr LocalizedText kVolcanoCategory{u"火山", u"Volcano", u"火山", u"화산"};
inline constexpr LocalizedText kWeatherCategory{u"气象", u"Weather", u"気象", u"기상"};
// Also the label for a category value that the switch in categoryLabel does not name.
inline constexpr LocalizedText kOtherCategory{u"其它", u"Other", u"その他", u"기타"};

}  // namespace varnek::drill_texts
