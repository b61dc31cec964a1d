/*
 * Holds the wording of the moment-tensor views as compile-time constants, each in Chinese,
 * English, Japanese and Korean in that order. Callers choose one with in(language), turn it into a
 * QString and fill the markers with arg. The language depends on position alone, so two swapped
 * strings would still compile. A translation may move its markers within the sentence, but it
 * needs the same set of them, because arg fills them by number.
 */
#pragma once

#include "texts/localized_text.h"

// The fixed texts of the moment-tensor list and detail. "%1" and "%2" stand for the values a
// text names (a count, a catalogue, an id, an angle).
namespace varnek::moment_tensor_texts {

// List.
inline constexpr LocalizedText kListTitle{u"矩张量解", u"Moment tensor solution",
                                          u"モーメントテンソル解", u"모멘트 텐서해"};
// Also shown during the first load and for an empty list, where the count reads 0.
inline constexpr LocalizedText kSubtitle{u"最近 %1 条解 · EMSC", u"Latest %1 solutions · EMSC",
                                         u"最新 %1 解 · EMSC", u"최근 %1해 · EMSC"};
// %1 is the number of solutions loaded and %2 the catalogue's total, filled in that order: 200 and
// 5000 read "Latest 200 / 5000 solutions total · EMSC".
inline constexpr LocalizedText kSubtitleWithTotal{
    u"最近 %1 条 / 共 %2 条解 · EMSC", u"Latest %1 / %2 solutions total · EMSC",
    u"最新 %1 件 / 全 %2 解 · EMSC", u"최근 %1건 / 총 %2해 · EMSC"};
inline constexpr LocalizedText kBack{u"返回", u"Back", u"戻る", u"뒤로"};
inline constexpr LocalizedText kRefresh{u"刷新", u"Refresh", u"更新", u"새로고침"};
// Stands above the failure's own message, which is shown as it was thrown and is not translated.
inline constexpr LocalizedText kFailureTitle{
    u"矩张量目录获取失败", u"Failed to fetch moment tensor catalog",
    u"モーメントテンソルカタログの取得に失敗", u"모멘트 텐서 목록 가져오기 실패"};
inline constexpr LocalizedText kRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};
// For a read that succeeded and brought no solutions; a failed one shows kFailureTitle instead.
inline constexpr LocalizedText kEmptyList{u"暂无机制解数据", u"No moment tensor solutions",
                                          u"メカニズム解データなし", u"메커니즘해 데이터 없음"};
// The 200 is part of the text, not a count of the tiles: with 37 solutions loaded the subtitle
// says 37 and this line still says 200. A change to how many are requested has to be made here
// too, in all four languages.
inline constexpr LocalizedText kListFooter{
    u"仅显示最近 200 条 · 数据来源 EMSC MTWS", u"Showing the latest 200 · Source: EMSC MTWS",
    u"最新 200 件のみ表示 · 出典 EMSC MTWS", u"최근 200건만 표시 · 출처 EMSC MTWS"};
inline constexpr LocalizedText kPreferred{u"推荐解", u"Preferred solution", u"推奨解", u"추천해"};

// Detail.
inline constexpr LocalizedText kBackToList{u"返回列表", u"Back to list", u"リストに戻る",
                                           u"목록으로 돌아가기"};
inline constexpr LocalizedText kOfficialImageTooltip{
    u"对照 EMSC 官方沙滩球", u"Compare with EMSC official beachball",
    u"EMSC 公式ビーチボールと対照", u"EMSC 공식 비치볼과 대조"};
inline constexpr LocalizedText kCatalogChip{u"%1 解", u"%1 solution", u"%1 解", u"%1 해"};
// "Compressional" refers to the first motion, which pushes outward in these quadrants. By the
// usual convention they contain the T axis, while the P axis, labelled "compression" in kPAxis,
// lies in the other two. The two wordings therefore do not contradict each other.
inline constexpr LocalizedText kBallCaption{
    u"下半球等面积投影 · 黑色为压缩象限",
    u"Lower-hemisphere equal-area projection · black = compressional quadrants",
    u"下半球等積投影 · 黒は圧縮象限", u"하반구 등면적 투영 · 검정은 압축 사분면"};
inline constexpr LocalizedText kSourceSection{u"震源参数", u"Source parameters", u"震源パラメータ",
                                              u"진원 매개변수"};
inline constexpr LocalizedText kOriginTime{u"发震时间", u"Origin time", u"発震時刻", u"발진 시각"};
// The centroid time marks the middle of the moment release and the origin time the start of the
// rupture, so the two can differ by many seconds in a large earthquake.
inline constexpr LocalizedText kCentroidTime{u"矩心时间", u"Centroid time", u"モーメント重心時刻",
                                             u"중심 시각"};
inline constexpr LocalizedText kMomentMagnitude{u"矩震级 Mw", u"Moment magnitude Mw",
                                                u"モーメントマグニチュード Mw", u"모멘트 규모 Mw"};
inline constexpr LocalizedText kCatalogMagnitude{u"目录震级", u"Catalog magnitude",
                                                 u"カタログマグニチュード", u"목록 규모"};
inline constexpr LocalizedText kSourceDepth{u"震源深度", u"Source depth", u"震源深さ",
                                            u"진원 깊이"};
inline constexpr LocalizedText kEpicenter{u"震中经纬度", u"Epicenter coordinates", u"震央座標",
                                          u"진원 좌표"};
// The centroid is the average position of the moment release, which can lie well away from the
// point where the rupture began. That is why it has its own coordinates and depth beside the
// epicentre's.
inline constexpr LocalizedText kCentroid{u"矩心经纬度", u"Centroid coordinates",
                                         u"モーメント重心座標", u"중심 좌표"};
inline constexpr LocalizedText kCentroidDepth{u"矩心深度", u"Centroid depth", u"モーメント重心深さ",
                                              u"중심 깊이"};
inline constexpr LocalizedText kMechanismSection{u"震源机制解", u"Focal mechanism solution",
                                                 u"震源メカニズム解", u"진원 메커니즘해"};
// A moment tensor alone does not tell which of its two nodal planes slipped, so the numbers 1 and
// 2 do not mark one as the fault.
inline constexpr LocalizedText kPlane1{u"节面 NP1", u"Nodal plane NP1", u"節面 NP1", u"절면 NP1"};
inline constexpr LocalizedText kPlane2{u"节面 NP2", u"Nodal plane NP2", u"節面 NP2", u"절면 NP2"};
// These markers have no degree sign, unlike those of kAxisValues, so the values must bring their
// own, in the form deg gives: "35°".
inline constexpr LocalizedText kPlaneValues{
    u"走向 %1 / 倾角 %2 / 滑动角 %3", u"Strike %1 / Dip %2 / Rake %3",
    u"走向 %1 / 傾斜 %2 / すべり角 %3", u"주향 %1 / 경사 %2 / 미끄럼각 %3"};
inline constexpr LocalizedText kPAxis{u"P 轴（压缩）", u"P axis (compression)", u"P 軸（圧縮）",
                                      u"P축 (압축)"};
inline constexpr LocalizedText kTAxis{u"T 轴（膨胀）", u"T axis (tension)", u"T 軸（張力）",
                                      u"T축 (팽창)"};
// The neutral axis is at right angles to both P and T.
inline constexpr LocalizedText kNAxis{u"N 轴（中性）", u"N axis (neutral)", u"N 軸（中立）",
                                      u"N축 (중립)"};
// The degree signs belong to the text, so axis fills in bare whole numbers: 120.4 and 35.2 read
// "Azimuth 120° / Plunge 35°". Plunge is the angle below the horizontal.
inline constexpr LocalizedText kAxisValues{u"方位 %1° / 倾伏 %2°", u"Azimuth %1° / Plunge %2°",
                                           u"方位 %1° / 傾伏 %2°", u"방위 %1° / 경복 %2°"};
inline constexpr LocalizedText kDecompositionSection{
    u"矩张量分解", u"Moment tensor decomposition", u"モーメントテンソル分解", u"모멘트 텐서 분해"};
inline constexpr LocalizedText kScalarMoment{u"标量地震矩 M0", u"Scalar seismic moment M0",
                                             u"スカラー地震モーメント M0",
                                             u"스칼라 지진 모멘트 M0"};
// The double couple is the part of the tensor that describes pure shear slip on a plane.
inline constexpr LocalizedText kDoubleCouple{u"双力偶 DC", u"Double-couple DC", u"双力偶 DC",
                                             u"이중력쌍 DC"};
// The CLVD part is neither simple shear nor a change of volume.
inline constexpr LocalizedText kClvd{u"补偿线性偶极 CLVD", u"Compensated linear vector dipole CLVD",
                                     u"補償線形双極子 CLVD", u"보상 선형 쌍극자 CLVD"};
// The isotropic part is the change of volume, as in an explosion or a collapse.
inline constexpr LocalizedText kIsotropic{u"各向同性 ISO", u"Isotropic ISO", u"等方性 ISO",
                                          u"등방성 ISO"};
// The order P, T, N is the one in which eigen joins the values, so the two must change together.
inline constexpr LocalizedText kEigenvalues{u"P / T / N 本征值", u"P / T / N eigenvalues",
                                            u"P / T / N 固有値", u"P / T / N 고유값"};
// The order in brackets is the only key to the six bare numbers that components writes, so it must
// follow the order used there.
inline constexpr LocalizedText kComponents{
    u"张量分量 (rr/tt/pp/rt/rp/tp)", u"Tensor components (rr/tt/pp/rt/rp/tp)",
    u"テンソル成分 (rr/tt/pp/rt/rp/tp)", u"텐서 성분 (rr/tt/pp/rt/rp/tp)"};
inline constexpr LocalizedText kDecompositionRatio{u"分解比例", u"Decomposition ratio", u"分解比率",
                                                   u"분해 비율"};
inline constexpr LocalizedText kFooter{u"数据来源：EMSC Moment Tensor Web Service · mt_id %1",
                                       u"Source: EMSC Moment Tensor Web Service · mt_id %1",
                                       u"出典: EMSC Moment Tensor Web Service · mt_id %1",
                                       u"출처: EMSC Moment Tensor Web Service · mt_id %1"};
inline constexpr LocalizedText kDialogTitle{u"EMSC 官方沙滩球", u"EMSC official beachball",
                                            u"EMSC 公式ビーチボール", u"EMSC 공식 비치볼"};
inline constexpr LocalizedText kClose{u"关闭", u"Close", u"閉じる", u"닫기"};
inline constexpr LocalizedText kImageUnavailable{
    u"官方对照图暂不可用", u"Official reference image unavailable",
    u"公式対照図は現在利用できません", u"공식 대조 이미지를 사용할 수 없습니다"};
// Only shortTime uses this; fullTime writes the dash for a missing time.
inline constexpr LocalizedText kTimeUnknown{u"时间未知", u"Time unknown", u"時刻不明",
                                            u"시각 불명"};
// The leading space is part of the text in every language, because localTimeText appends the mark
// straight after the time: "06-18 22:22 (local)".
inline constexpr LocalizedText kLocalTimeMark{u" (本地)", u" (local)", u" (現地時刻)", u" (현지)"};

}  // namespace varnek::moment_tensor_texts
