#pragma once

#include <QString>
#include <QtGlobal>

#include "texts/localized_text.h"

// The texts of the medals panel in the four interface languages.
namespace varnek::medal_texts {

inline constexpr LocalizedText kTitle{u"勋章", u"Medals", u"メダル", u"메달"};
inline constexpr LocalizedText kUnreachable{
    u"无法连接服务，请稍后重试。", u"Unable to reach the service. Try again later.",
    u"サービスに接続できません。後でもう一度お試しください。",
    u"서비스에 연결할 수 없습니다. 나중에 다시 시도하세요."};
inline constexpr LocalizedText kRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};
inline constexpr LocalizedText kAllEarned{
    u"已获得全部连续使用勋章。", u"You\u2019ve earned every streak medal.",
    u"連続利用メダルをすべて獲得しました。", u"연속 사용 메달을 모두 획득했습니다."};
inline constexpr LocalizedText kStreakHeading{u"连续使用勋章", u"Streak medals", u"連続利用メダル",
                                              u"연속 사용 메달"};
inline constexpr LocalizedText kStreakExplanation{
    u"联网并登录后打开应用，每天计一次，按日本时间换日。连续天数中断后，已获勋章和等级会保留。",
    u"Open the app while signed in and online. Each day counts once, using Japan time. You keep "
    u"earned medals and your level if a streak ends.",
    u"オンラインでログインした状態でアプリを開くと、日本時間で 1 日につき 1 "
    u"回記録します。連続記録が途切れても、獲得したメダルとレベルは維持されます。",
    u"로그인한 상태로 온라인에서 앱을 열면 일본 시간 기준으로 하루에 한 번 기록됩니다. 연속 "
    u"기록이 끊겨도 획득한 메달과 레벨은 유지됩니다."};
inline constexpr LocalizedText kAwardsHeading{u"管理员勋章", u"Administrator awards",
                                              u"管理者メダル", u"관리자 메달"};
inline constexpr LocalizedText kAwardsExplanation{
    u"由管理员根据测试、反馈和社区贡献颁发。",
    u"The administrator awards these medals for testing, feedback, and community contributions.",
    u"テスト、フィードバック、コミュニティへの貢献に対して管理者が授与します。",
    u"관리자가 테스트, 피드백 및 커뮤니티 기여에 대해 수여합니다."};
// The caption of an award not given yet, and what a locked tile is called.
inline constexpr LocalizedText kLocked{u"未解锁", u"Locked", u"未獲得", u"미획득"};
inline constexpr LocalizedText kEarned{u"已获得", u"Earned", u"獲得済み", u"획득"};

// "等级 3", "Level 3" ...
QString level(TextLanguage language, qint64 level);
// The subtitle: "当前连续 2 天", "Current streak · 2 days" ...
QString currentStreak(TextLanguage language, qint64 days);
QString bestStreak(TextLanguage language, qint64 days);
// What is left to the next medal: "再连续使用 6 天可获得「一周观测员」" ...
QString nextMedal(TextLanguage language, qint64 days, const QString& medal);
// The caption of a streak medal: "连续 7 天", "7 days" ...
QString streakCaption(TextLanguage language, qint64 days);
// The local date of an award as the language writes a short numeric date:
// "2024/1/5", "1/5/2024", "2024/1/5", "2024. 1. 5.".
QString awardDate(TextLanguage language, qint64 epochMs);

}  // namespace varnek::medal_texts
