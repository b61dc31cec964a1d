/*
 * Holds the wording as compile-time constants, each with its translations in the order Chinese,
 * English, Japanese, Korean. Callers pick one with in(language) and turn it into a QString. Where
 * a text has %1 they fill it with arg() afterwards, so every translation has to keep that mark.
 * kBack serves both pages, although it stands with the map page's texts.
 */
#pragma once

#include "texts/localized_text.h"

// The fixed texts of the CENC catalogue and intensity map pages.
namespace varnek::cenc_texts {

// The public web site of the China Earthquake Networks Center.
inline constexpr QStringView kCencDomain = u"www.ceic.ac.cn";

// Catalogue page.
inline constexpr LocalizedText kTitle{u"烈度速报", u"CENC intensity report", u"烈度速報",
                                      u"CENC 진도 속보"};
inline constexpr LocalizedText kSubtitle{u"中国地震台网中心", u"China Earthquake Networks Center",
                                         u"中国地震台網中心", u"중국지진대망센터"};
inline constexpr LocalizedText kRefresh{u"刷新", u"Refresh", u"更新", u"새로고침"};
// The catalogue page hands this and kWorldwide to its scope control in this order and reads index
// 1 as worldwide, so swapping them there would swap the scopes.
inline constexpr LocalizedText kChina{u"中国及周边", u"China & vicinity", u"中国および周辺",
                                      u"중국 및 주변"};
inline constexpr LocalizedText kWorldwide{u"全球", u"Worldwide", u"全世界", u"전 세계"};
inline constexpr LocalizedText kFailureTitle{
    u"获取地震目录失败", u"Failed to fetch earthquake catalog", u"地震カタログの取得に失敗",
    u"지진 목록 가져오기 실패"};
// %1: the CENC web site.
inline constexpr LocalizedText kFailureDetail{
    u"检查网络后重试。海外网络访问 %1 可能较慢。",
    u"Check your connection and retry. Access to %1 may be slow from overseas.",
    u"ネットワークを確認して再試行してください。海外から %1 へのアクセスは遅い場合があります",
    u"네트워크를 확인 후 재시도하세요. 해외에서 %1 접속이 느릴 수 있습니다"};
inline constexpr LocalizedText kRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};
// Shown when a load succeeds with no events, not when it fails. The magnitude is written into each
// translation, so a change to it has to be made in all four.
inline constexpr LocalizedText kEmptyTitle{
    u"这段时间没有 M5.0 以上的地震", u"No M5.0+ earthquakes in this period",
    u"この期間に M5.0 以上の地震はありません", u"이 기간에 M5.0 이상 지진이 없습니다"};
inline constexpr LocalizedText kEmptyDetail{
    u"换个范围，或者过一会儿再刷新。", u"Try another range, or refresh later.",
    u"範囲を変えるか、しばらくしてから更新してください", u"범위를 바꾸거나 잠시 후 새로고침하세요"};
// Stands in when an event's place name comes out empty.
inline constexpr LocalizedText kNoPlace{u"地点不明", u"Unknown location", u"地点不明",
                                        u"위치 불명"};
// Brings its own leading separator and trailing space, so it can stand directly between two
// values; kDepthLabel has only the trailing space.
inline constexpr LocalizedText kDepthJoiner{u" · 深度 ", u" · Depth ", u" · 深さ ", u" · 깊이 "};
inline constexpr LocalizedText kMapPill{u"烈度图", u"Intensity map", u"烈度図", u"진도도"};

// Intensity map page.
inline constexpr LocalizedText kBack{u"返回", u"Back", u"戻る", u"뒤로"};
inline constexpr LocalizedText kDepthLabel{u"深度 ", u"Depth ", u"深さ ", u"깊이 "};
inline constexpr LocalizedText kConclusionLink{u"查看烈度速报结论",
                                               u"View intensity report conclusion",
                                               u"烈度速報の結論を表示", u"진도 속보 결론 보기"};
inline constexpr LocalizedText kSheetTitle{u"烈度速报结论", u"CENC intensity report conclusion",
                                           u"烈度速報の結論", u"CENC 진도 속보 결론"};
inline constexpr LocalizedText kEpicenterKey{u"震源", u"Epicenter", u"震源", u"진원"};
// Used when the report has stations; kContourNote takes its place when it has none.
inline constexpr LocalizedText kStationNote{
    u"测站仪器烈度 · 数据来自 CENC", u"Station instrumental intensity · Data from CENC",
    u"観測点の計器烈度 · データは CENC 提供", u"CENC 관측소 계기 진도 · 출처 CENC"};
inline constexpr LocalizedText kContourNote{
    u"等震线来自 CENC 烈度速报（推算值）",
    u"Isoseismal lines from CENC intensity report (estimated)",
    u"等震線は CENC 烈度速報（推定値）による", u"등진선은 CENC 진도 속보 (추정값)"};
// Says that the data could not be fetched, as opposed to kMapEmpty, which says that no report was
// issued.
inline constexpr LocalizedText kMapFailure{
    u"烈度数据获取失败，当前只显示震中位置。",
    u"Failed to fetch intensity data. Only the epicenter is shown.",
    u"烈度データの取得に失敗しました。震源のみ表示しています",
    u"진도 데이터 가져오기 실패. 진원만 표시합니다"};
inline constexpr LocalizedText kMapEmpty{
    u"这次地震没有发布烈度速报产品，地图上只标出震中。",
    u"No intensity report was issued for this earthquake. Only the epicenter is marked.",
    u"この地震では烈度速報が発表されていません。地図には震源のみ表示します",
    u"이 지진은 진도 속보가 발표되지 않았습니다. 지도에 진원만 표시합니다"};
inline constexpr LocalizedText kReset{u"回到等震线范围", u"Back to isoseismal area",
                                      u"等震線範囲に戻る", u"등진선 범위로 돌아가기"};
// The maximum-degree chip; %1: the degree's label.
inline constexpr LocalizedText kMaxDegree{u"最高 %1 度", u"Maximum degree %1", u"最大 %1 度",
                                          u"최고 %1 도"};

}  // namespace varnek::cenc_texts
