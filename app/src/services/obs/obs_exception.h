#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace varnek {

// The one error of the OBS client and recorder: a message and, where there is
// one, a socket close code or an obs-websocket request status code.
class ObsException : public std::runtime_error {
public:
    explicit ObsException(QString message, std::optional<int> code = std::nullopt);

    const QString& message() const { return m_message; }
    std::optional<int> code() const { return m_code; }

    // "ObsException(<message>)" or "ObsException(<message>, code=<code>)".
    QString toString() const;

private:
    QString m_message;
    std::optional<int> m_code;
};

}  // namespace varnek
