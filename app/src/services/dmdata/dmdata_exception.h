#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace varnek {

// The refusal of every DMDATA operation. what() is the text form the pages show.
class DmdataException : public std::runtime_error {
public:
    explicit DmdataException(QString message, std::optional<int> code = std::nullopt,
                             std::optional<QString> body = std::nullopt);

    const QString& message() const { return m_message; }
    // An HTTP status or an API error code.
    std::optional<int> code() const { return m_code; }
    // An excerpt of the response body.
    const std::optional<QString>& body() const { return m_body; }
    // "DMDATA(<code>): <message>", or "DMDATA: <message>" without a code.
    QString text() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<int> m_code;
    std::optional<QString> m_body;
};

// The exception of an HTTP error answer: the API's own error message when the
// body carries one, else the body's text, else "HTTP <status>".
DmdataException dmdataError(int status, const QByteArray& body);

}  // namespace varnek
