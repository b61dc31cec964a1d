#pragma once

#include <QString>

#include <exception>

#include <qcoro/qcorotask.h>

#include "services/cloud/cloud_error.h"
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

// Waits for the task and answers the code of the CloudError it fails with; "" when it
// succeeds, and a "not a CloudError" text when it fails otherwise.
template <typename T>
QString cloudErrorOf(QCoro::Task<T> task) {
    try {
        settle(std::move(task));
    } catch (const CloudError& error) {
        return error.error;
    } catch (const std::exception& error) {
        return QStringLiteral("not a CloudError: ") + QString::fromUtf8(error.what());
    }
    return QString();
}

}  // namespace varnek::testing
