#pragma once

#include <QString>

#include <exception>

#include <qcoro/qcorotask.h>

#include "services/cloud/failure_text.h"
#include "support/task_wait.h"

namespace varnek::testing {

// How a completed task failed, as the status rows show it ("feed_denied", "headline is
// missing"); "" when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<T>& task) {
    try {
        resultOf(task);
    } catch (const std::exception& error) {
        return failureText(error);
    }
    return QString();
}

}  // namespace varnek::testing
