/*
 * Builds DmdataException and turns an HTTP error answer into one. The formatted text goes to
 * runtime_error, while message, code and body are kept apart so callers need not parse what().
 */
#include "services/dmdata/dmdata_exception.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include "io/json/json_depth.h"
#include "io/json/json_text.h"

namespace varnek {

namespace {

// Counted in UTF-16 units of the decoded text, not in bytes of the body.
constexpr qsizetype kBodyExcerptChars = 500;

std::string dmdataExceptionText(const QString& message, std::optional<int> code) {
    // The message is filled in last, so a "%1" inside it stays as it is.
    const QString text = code ? QStringLiteral("DMDATA(%1): %2").arg(*code).arg(message)
                              : QStringLiteral("DMDATA: ") + message;
    return text.toStdString();
}

}  // namespace

DmdataException::DmdataException(QString message, std::optional<int> code,
                                 std::optional<QString> body)
    : std::runtime_error(dmdataExceptionText(message, code)),
      m_message(std::move(message)),
      m_code(code),
      m_body(std::move(body)) {}

DmdataException dmdataError(int status, const QByteArray& body) {
    // The decoder replaces malformed sequences, so it never fails outright.
    const QString text = QStringDecoder(QStringDecoder::Utf8)(body);
    QString message = text.trimmed();
    // Parsing without exceptions gives a discarded value for malformed JSON; that is no object, so
    // the body's text remains the message.
    const nlohmann::json parsed =
        json_depth::within(std::string_view(body.constData(), body.size()))
            ? nlohmann::json::parse(body.begin(), body.end(), nullptr, false)
            : nlohmann::json();
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        if (error != parsed.end() && error->is_object()) {
            const auto inner = error->find("message");
            if (inner != error->end()) {
                message = json_text::toText(*inner);
            }
        }
    }
    // Reached for a blank body or an empty API message; status 503 then gives "HTTP 503".
    if (message.isEmpty()) {
        message = QStringLiteral("HTTP %1").arg(status);
    }
    return DmdataException(message, status,
                           text.size() > kBodyExcerptChars ? text.left(kBodyExcerptChars) : text);
}

}  // namespace varnek
