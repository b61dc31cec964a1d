/*
 * Builds the OBS error and its printable form, with the code shown only when there is one.
 */
#include "services/obs/obs_exception.h"

namespace varnek {

// The base class is initialised first, so it copies the text before the member moves it away.
ObsException::ObsException(QString message, std::optional<int> code)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_code(code) {}

QString ObsException::toString() const {
    // Joined, not formatted: a message may itself hold "%1".
    if (m_code) {
        return QStringLiteral("ObsException(") + m_message + QStringLiteral(", code=") +
               QString::number(*m_code) + QLatin1Char(')');
    }
    return QStringLiteral("ObsException(") + m_message + QLatin1Char(')');
}

}  // namespace varnek
