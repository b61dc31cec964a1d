#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace varnek {

// A request that failed: its message and the address it was sent to.
class HttpRequestError : public std::runtime_error {
public:
    HttpRequestError(const QString& message, QUrl uri)
        : std::runtime_error(message.toStdString()), m_uri(std::move(uri)) {}

    QString message() const { return QString::fromUtf8(what()); }
    const QUrl& uri() const { return m_uri; }

private:
    QUrl m_uri;
};

// A server whose certificate was refused: the connection was never made, and
// no request reached it. The message names the host and the reasons.
class TlsError : public HttpRequestError {
public:
    using HttpRequestError::HttpRequestError;
};

// An operation asked of a connection or pool in a state that cannot take it.
class HttpStateError : public std::runtime_error {
public:
    explicit HttpStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A step of the transport that did not finish within its time limit.
class HttpTimeoutError : public std::runtime_error {
public:
    explicit HttpTimeoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace varnek
