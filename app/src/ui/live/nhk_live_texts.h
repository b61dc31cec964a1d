/*
 * Keeps the wording as inline constexpr values, so the files that include this share one object
 * for each text and nothing is built at start-up. The four strings of an entry are told apart by
 * position alone: two swapped strings still compile and show up as the wrong language.
 */
#pragma once

#include "texts/localized_text.h"

// The live video page's own texts: Chinese, English, Japanese, Korean.
namespace varnek::nhk_live_texts {

inline constexpr LocalizedText kChannelTitle{u"NHK 综合", u"NHK General", u"NHK 総合", u"NHK 종합"};
// The same word in all four languages; each slot is still filled, so a lookup needs no special
// case.
inline constexpr LocalizedText kLiveTag{u"LIVE", u"LIVE", u"LIVE", u"LIVE"};
inline constexpr LocalizedText kChangeSource{u"更换直播源", u"Change stream source",
                                             u"配信ソースを変更", u"스트림 소스 변경"};
inline constexpr LocalizedText kPause{u"暂停", u"Pause", u"一時停止", u"일시정지"};
inline constexpr LocalizedText kPlay{u"播放", u"Play", u"再生", u"재생"};
// Names the action a press would take, not the present state, as the pause and play texts do.
inline constexpr LocalizedText kUnmute{u"取消静音", u"Unmute", u"ミュート解除", u"음소거 해제"};
inline constexpr LocalizedText kMute{u"静音", u"Mute", u"ミュート", u"음소거"};
inline constexpr LocalizedText kFailureTitle{u"直播源加载失败", u"Failed to load stream source",
                                             u"配信ソースの読み込みに失敗",
                                             u"스트림 소스 로드 실패"};
inline constexpr LocalizedText kRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};
inline constexpr LocalizedText kPausedDetail{u"此功能已暂停。", u"This feature is paused.",
                                             u"この機能は停止中です。",
                                             u"이 기능은 일시 중지되었습니다."};
inline constexpr LocalizedText kSignInDetail{
    u"请登录或注册账号后继续。", u"Sign in or create an account to continue.",
    u"続けるにはログインするか、アカウントを作成してください。",
    u"계속하려면 로그인하거나 계정을 만드세요."};
// Shows the shapes of input as an example, so nothing in it is translated.
inline constexpr LocalizedText kFieldHint{u"NHK / https://…", u"NHK / https://…",
                                          u"NHK / https://…", u"NHK / https://…"};
inline constexpr LocalizedText kCancel{u"取消", u"Cancel", u"キャンセル", u"취소"};
inline constexpr LocalizedText kConfirm{u"确定", u"OK", u"OK", u"확인"};

}  // namespace varnek::nhk_live_texts
