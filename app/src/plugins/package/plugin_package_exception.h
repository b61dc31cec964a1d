#pragma once

#include <QString>

#include <stdexcept>

namespace varnek {

// The refusal of a plugin package or of packing a folder. what() is the text form the plugin
// page shows: "PluginPackageException: " and the message.
class PluginPackageException : public std::runtime_error {
public:
    explicit PluginPackageException(const QString& message)
        : std::runtime_error((QStringLiteral("PluginPackageException: ") + message).toStdString()),
          m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace varnek
