#pragma once

#include <QString>
#include <QtDebug>

#include <exception>
#include <functional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "async/alive_guard.h"

namespace varnek {

// Told why an unawaited task failed, in words a status row or a notice can show.
using TaskFailureReport = std::function<void(const QString& failure)>;

// Lets task run on without anyone awaiting it. A task nobody awaits keeps its exception to
// itself and drops it with its frame, so a step that throws would end silently: this awaits it
// instead, logs the failure with what (the task's name in the log, e.g. "tsunami poll") and
// hands the failure to report when a user sees its effect. Nothing is retried here: the
// schedules that started the task start it again. A task whose object went (ObjectGone) ends
// quietly.
//
// Every task the program starts and does not await goes through here: the app's sources see
// QCoro's task marked [[nodiscard]] (cmake/VarnekWarnings.cmake), so the build refuses any other.
template <typename T>
void startUnawaited(QString what, QCoro::Task<T> task, TaskFailureReport report = {}) {
    // The one task let go on purpose: it awaits task and ends without a failure of its own.
    static_cast<void>(
        [](QString name, QCoro::Task<T> work, TaskFailureReport tell) -> QCoro::Task<void> {
            QString failure;
            try {
                co_await std::move(work);
                co_return;
            } catch (const ObjectGone&) {
                co_return;
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            } catch (...) {
                failure = QStringLiteral("unknown failure");
            }
            qWarning().noquote() << QStringLiteral("[%1] failed: %2").arg(name, failure);
            if (tell) {
                tell(failure);
            }
        }(std::move(what), std::move(task), std::move(report)));
}

}  // namespace varnek
