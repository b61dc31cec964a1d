#pragma once

#include <QString>

#include "async/unawaited_task.h"
#include "texts/localized_text.h"

namespace varnek {

class SessionContext;

// What failed, in the words of the notice the user sees.
namespace failure_notice {
inline constexpr LocalizedText kStartUp{u"启动步骤失败", u"A start-up step failed",
                                        u"起動処理の一部が失敗しました",
                                        u"시작 단계가 실패했습니다"};
inline constexpr LocalizedText kAlertSound{u"警报声未能播放", u"An alert sound could not be played",
                                           u"警報音を再生できませんでした",
                                           u"경보음을 재생하지 못했습니다"};
}  // namespace failure_notice

// Puts a failure the user should know of into the notification history: the title in the
// interface language, the failure and what failed as the body. One entry per title and task
// while it is listed, so a failure that repeats on its schedule is shown once.
void showFailureNotice(SessionContext& session, const LocalizedText& title, const QString& what,
                       const QString& failure);

// The report for startUnawaited that shows the failure that way, while the session lives.
TaskFailureReport failureNoticeReport(SessionContext& session, const LocalizedText& title,
                                      const QString& what);

}  // namespace varnek
