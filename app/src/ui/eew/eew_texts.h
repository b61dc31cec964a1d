/*
 * Keeps the wording of the early-warning views apart from the rules that choose it. The constants
 * are compile-time values that a caller resolves with in(language), and the functions at the end
 * build the lines that need a run-time value. Several entries are fragments that get joined to
 * other text without a separator, so the spaces inside them matter.
 */
#pragma once

#include <QString>

#include "texts/localized_text.h"

// The fixed texts of the early-warning panel in its four languages (Chinese,
// English, Japanese, Korean), and the lines built around numbers and places.
namespace varnek::eew_texts {

inline constexpr LocalizedText kEnded{u"预警已结束", u"Early warning ended",
                                      u"緊急地震速報は終了しました", u"조기 경보 종료"};
// Serves both as a header badge and as a chip's status word, so it has to stay short.
inline constexpr LocalizedText kLifted{u"解除", u"Lifted", u"解除", u"해제"};
inline constexpr LocalizedText kDetermined{u"测定", u"Determined", u"測定", u"측정"};
// Takes the place's position when an event yields no name, in the headline as well as on the chip.
inline constexpr LocalizedText kHypocenterUnknown{u"震源不明", u"Hypocenter unknown", u"震源不明",
                                                  u"진원 불명"};

// Used twice for a measured report: as the header title, and as the report line, where an early
// warning has its report number.
inline constexpr LocalizedText kTitleDetermination{u"地震测定", u"Quake determination",
                                                   u"地震情報（測定）", u"지진 측정"};
// Warnings, forecasts and drills share this title; the kind badge next to it tells them apart.
inline constexpr LocalizedText kTitleEew{u"紧急地震速报", u"Emergency Earthquake Early Warning",
                                         u"緊急地震速報", u"긴급 지진속보"};

inline constexpr LocalizedText kDrill{u"演练", u"Drill", u"訓練", u"훈련"};
inline constexpr LocalizedText kWarning{u"警報", u"Warning", u"警報", u"경보"};
inline constexpr LocalizedText kForecast{u"予報", u"Forecast", u"予報", u"예보"};
inline constexpr LocalizedText kFinal{u"最终", u"Final", u"最終", u"최종"};

// Replaces the whole source line of a drill; kSourcePrefix is not put before it.
inline constexpr LocalizedText kDrillSource{u"演练 · 非真实地震", u"Drill · Not a real earthquake",
                                            u"訓練 · 実際の地震ではありません",
                                            u"훈련 · 실제 지진 아님"};
// The source follows directly, so the trailing space separates the two.
inline constexpr LocalizedText kSourcePrefix{u"来源 ", u"Source: ", u"発信元 ", u"출처 "};
// Joined straight to the formatted origin time, hence the leading space.
inline constexpr LocalizedText kOccurredSuffix{u" 発生 (JST)", u" occurred (JST)", u" 発生 (JST)",
                                               u" 발생 (JST)"};
// Continues the report line, as in "Report 3 · Estimated hypocenter (PLUM)".
inline constexpr LocalizedText kPlumSuffix{u" · 推定震源（PLUM）",
                                           u" · Estimated hypocenter (PLUM)",
                                           u" · 推定震源（PLUM）", u" · 추정 진원 (PLUM)"};

// This and kEstimated are the two qualifiers of the intensity block; other events show none.
inline constexpr LocalizedText kObserved{u"观测", u"Observed", u"観測", u"관측"};
inline constexpr LocalizedText kEstimated{u"推定", u"Estimated", u"推定", u"추정"};
inline constexpr LocalizedText kMaxIntensity{u"最大震度", u"Max intensity", u"最大震度",
                                             u"최대 진도"};
inline constexpr LocalizedText kMagnitude{u"震级", u"Magnitude", u"マグニチュード", u"규모"};
inline constexpr LocalizedText kDepth{u"深度", u"Depth", u"深さ", u"깊이"};

// The advice box: one title and one body per case.
struct Advice {
    // Title and body are both resolved in the same language, which may differ from that of the
    // other detail lines.
    LocalizedText title;
    LocalizedText body;
};

inline constexpr Advice kAdviceDetermination{
    {u"已发布地震测定信息", u"Earthquake determination issued", u"地震情報が発表されました",
     u"지진 측정 정보 발표"},
    {u"这是震后测定的震源与最大震度，不是紧急地震速报，没有预估震度、报号或地震波抵达倒计时。",
     u"This is the measured epicentre and maximum intensity after the quake, not an early "
     u"warning. There is no forecast intensity, report number or wave-arrival countdown.",
     u"震後に測定された震源と最大震度です。緊急地震速報ではなく、予測震度・第何報・地震波の到達時刻"
     u"はありません。",
     u"지진 후 측정된 진원과 최대 진도이며 지진속보가 아닙니다. 예측 진도, 보 번호, 지진파 도달 "
     u"카운트다운이 없습니다."}};
// Takes precedence over the drill, final, warning and forecast advice, so a cancelled warning no
// longer tells people to protect themselves.
inline constexpr Advice kAdviceCancelled{
    {u"紧急地震速报已解除", u"Emergency earthquake warning cancelled",
     u"緊急地震速報が解除されました", u"긴급지진속보 해제됨"},
    {u"本次警报的推定震源已取消，请以正式发布为准",
     u"The estimated hypocenter of this warning has been cancelled. Refer to official bulletins.",
     u"この警報の推定震源は取り消されました。公式発表に従ってください",
     u"이 경보의 추정 진원은 취소되었습니다. 공식 발표를 따르세요"}};
inline constexpr Advice kAdviceDrill{
    {u"紧急地震速报（演练）发布", u"Emergency earthquake warning (drill) issued",
     u"緊急地震速報（訓練）発表", u"긴급지진속보 (훈련) 발표"},
    {u"这是一次训练，不是真实地震", u"This is a drill, not a real earthquake",
     u"これは訓練です。実際の地震ではありません", u"이것은 훈련이며 실제 지진이 아닙니다"}};
// Covers the last report of warnings and forecasts alike, because the final case is tested before
// the warning one.
inline constexpr Advice kAdviceFinal{
    {u"紧急地震速报（最终报）发布", u"Emergency earthquake warning (final report) issued",
     u"緊急地震速報（最終報）発表", u"긴급지진속보 (최종보) 발표"},
    {u"本次速报已完结，请留意后续情报",
     u"This bulletin is complete. Watch for follow-up information.",
     u"この速報は完了しました。続報にご注意ください",
     u"이 속보는 종료되었습니다. 후속 정보에 주의하세요"}};
inline constexpr Advice kAdviceWarning{
    {u"紧急地震速报（警报）发布", u"Emergency earthquake warning (alert) issued",
     u"緊急地震速報（警報）発表", u"긴급지진속보 (경보) 발표"},
    {u"请立即采取保护自身的行动", u"Take action to protect yourself immediately",
     u"直ちに身の安全を守る行動をとってください", u"즉시 몸을 보호하는 행동을 취하세요"}};
// The fallback when no other case applies.
inline constexpr Advice kAdviceForecast{
    {u"紧急地震速报（预报）发布", u"Emergency earthquake warning (forecast) issued",
     u"緊急地震速報（予報）発表", u"긴급지진속보 (예보) 발표"},
    {u"请留意摇晃，注意周边安全", u"Watch for shaking and stay aware of your surroundings",
     u"揺れに警戒し、周囲の安全に注意してください", u"흔들림에 주의하고 주변 안전을 살피세요"}};

// "3 条生效", "3건 유효", "3 件有効", "3 active".
QString activeCount(TextLanguage language, qint64 count);
// "四川发生地震", "四川에서 지진", "四川で地震", "Earthquake at 四川".
QString placeHeadline(TextLanguage language, const QString& place);
// "第 3 报", "제 3보", "第 3 報", "Report 3".
QString reportNumber(TextLanguage language, qint64 number);

}  // namespace varnek::eew_texts
