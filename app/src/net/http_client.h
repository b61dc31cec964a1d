#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QObject;

namespace varnek {

// A request ready to go: every header is already in its final form and order.
struct PreparedRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A response body read block by block. Nothing is read ahead of the reader by
// more than the transport's window, so a slow reader slows the sender.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // The next block, or none once the body has ended. Throws HttpRequestError
    // when the transport fails part-way.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // Stops the transfer and frees what it holds; next() answers none afterwards.
    virtual void cancel() = 0;
};

struct StreamedResponse {
    int statusCode = 0;
    // Header names in lower case; a repeated header's values joined with ", ".
    std::map<QString, QString> headers;
    std::optional<qint64> contentLength;
    std::optional<QString> reasonPhrase;
    PreparedRequest request;
    std::unique_ptr<ByteStream> body;

    std::optional<QString> header(const QString& lowerCaseName) const {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::nullopt : std::optional(found->second);
    }
};

// A client that sends prepared requests and answers streamed responses.
// Redirects are never followed.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Fails with HttpRequestError. While scope is given, destroying it aborts
    // the request and its body.
    virtual QCoro::Task<StreamedResponse> send(PreparedRequest request,
                                               QObject* scope = nullptr) = 0;
    // Ends the client: later sends fail.
    virtual void close() = 0;
};

}  // namespace varnek
