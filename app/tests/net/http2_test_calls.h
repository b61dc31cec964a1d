#pragma once

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include "net/http2_client.h"
#include "net/http_errors.h"
#include "support/task_wait.h"

namespace varnek::testing {

inline QCoro::Task<StreamedResponse> get(Http2Client& client, const QUrl& url) {
    PreparedRequest request;
    request.url = url;
    co_return co_await client.send(std::move(request));
}

inline QCoro::Task<QByteArray> readAll(StreamedResponse& response) {
    QByteArray body;
    while (const std::optional<QByteArray> block = co_await response.body->next()) {
        body += *block;
    }
    co_return body;
}

// The finished task's value; fails the test when it has not finished in time.
template <typename T>
T finished(QCoro::Task<T>& task) {
    EXPECT_TRUE(waitUntilReady(task)) << "the task did not finish";
    return resultOf(task);
}

// The message of the request error the finished task failed with.
template <typename T>
QString requestFailure(QCoro::Task<T>& task) {
    EXPECT_TRUE(waitUntilReady(task)) << "the task did not finish";
    try {
        resultOf(task);
    } catch (const HttpRequestError& error) {
        return error.message();
    }
    ADD_FAILURE() << "the task did not fail with a request error";
    return {};
}

inline QJsonObject jsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

}  // namespace varnek::testing
