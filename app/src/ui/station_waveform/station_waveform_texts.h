/*
 * Holds the window's wording as compile-time constants, from which a caller picks one language
 * with in(). The four strings go by position, so two swapped ones would still compile and show the
 * wrong language. Some entries are whole texts, others are beginnings to which the view appends a
 * time or a message.
 */
#pragma once

#include "texts/localized_text.h"

// The fixed texts of the station waveform window, in Chinese, English, Japanese and Korean.
namespace varnek::station_waveform_texts {

// The trailing space belongs to the text: the view appends the observation time directly, then "
// JST · " and the number of seconds held.
inline constexpr LocalizedText kObserved{u"观测 ", u"Observed ", u"観測 ", u"관측 "};
inline constexpr LocalizedText kNoData{u"该站暂无数据 · ", u"No data for this station · ",
                                       u"この観測点はデータなし · ", u"이 관측소는 데이터 없음 · "};
// Stands alone, used when the service gives no error text of its own.
inline constexpr LocalizedText kUnreachable{u"上游暂不可达", u"Upstream unreachable",
                                            u"上流に接続できません", u"업스트림 연결 불가"};
// The exception's message follows directly, so each language brings its own colon and spacing.
inline constexpr LocalizedText kFetchFailed{u"取帧失败：", u"Failed to fetch frame: ",
                                            u"フレーム取得失敗: ", u"프레임 가져오기 실패: "};
inline constexpr LocalizedText kStation{u"站点 ", u"Station ", u"観測点 ", u"관측소 "};
inline constexpr LocalizedText kInitializing{u"初始化…", u"Initializing…", u"初期化中…",
                                             u"초기화 중…"};
inline constexpr LocalizedText kPauseAutoRefresh{u"暂停自动刷新", u"Pause auto refresh",
                                                 u"自動更新を一時停止", u"자동 새로고침 일시정지"};
inline constexpr LocalizedText kResumeAutoRefresh{u"恢复自动刷新", u"Resume auto refresh",
                                                  u"自動更新を再開", u"자동 새로고침 재개"};
inline constexpr LocalizedText kRefreshOneFrame{u"刷新一帧", u"Refresh one frame",
                                                u"1 フレーム更新", u"프레임 한 번 새로고침"};
inline constexpr LocalizedText kClose{u"关闭", u"Close", u"閉じる", u"닫기"};
inline constexpr LocalizedText kChartTitle{u"该站波形（合成振荡）",
                                           u"Station waveform (synthetic oscillation)",
                                           u"観測点波形（合成振動）", u"관측소 파형 (합성 진동)"};
// The rate named here matches the painter's spacing: samples stand a quarter pixel apart, so 16
// fill the 4 px of a second.
inline constexpr LocalizedText kChartSubtitle{
    u"6 頻帯速度応答 + 最大加速度正弦叠加 · 16 样本/秒 · 零线居中",
    u"6-band velocity response + max-acceleration sine overlay · 16 samples/s · zero-centred",
    u"6 帯域速度応答 + 最大加速度正弦重ね合わせ · 16 サンプル/秒 · 零線中心",
    u"6대역 속도 응답 + 최대 가속도 사인 중첩 · 16 샘플/초 · 영선 중심"};
inline constexpr LocalizedText kCollecting{u"正在采集该站波形…", u"Collecting station waveform…",
                                           u"観測点波形を収集中…", u"관측소 파형 수집 중…"};

}  // namespace varnek::station_waveform_texts
