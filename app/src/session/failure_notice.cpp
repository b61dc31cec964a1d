/*
 * Builds one info entry for the notification feed and wraps that in a callback for background
 * tasks.
 */
#include "session/failure_notice.h"

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "session/session_context.h"
#include "state/notification_feed_provider.h"

namespace varnek {

// The id uses the English title, so changing the interface language keeps it: a failing "sound"
// step gives "failure:A start-up step failed:sound".
void showFailureNotice(SessionContext& session, const LocalizedText& title, const QString& what,
                       const QString& failure) {
    const QString language = session.runtimeSettings().appLanguage;
    session.scope()
        .read(notificationFeedProvider)
        .add(AppNotificationEntry{
            .id = QStringLiteral("failure:%1:%2").arg(title.en.toString(), what),
            .title = title.in(language).toString(),
            .body = QStringLiteral("%1 (%2)").arg(failure, what),
            .time = QDateTime::fromMSecsSinceEpoch(session.clock().nowMs()),
            .kind = AppNotificationKind::info});
}

// The title and task name are copied into the callback, while the session is held by reference.
// The guard is therefore tested before anything on the session is touched.
TaskFailureReport failureNoticeReport(SessionContext& session, const LocalizedText& title,
                                      const QString& what) {
    // The session is the controller's; a task may fail after the controller went.
    return [&session, alive = AliveGuard(session.lifetime()), title, what](const QString& failure) {
        if (alive && session.mounted()) {
            showFailureNotice(session, title, what, failure);
        }
    };
}

}  // namespace varnek
