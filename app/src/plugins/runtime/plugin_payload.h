#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace varnek {

// Largest payload a plugin transport takes: a file, an HTTP body, a WebSocket message or a
// line of a process's output.
inline constexpr qint64 kMaxPluginPayloadBytes = 1024 * 1024;

// One payload a transport fetched, and its size as the plugin's state reports it.
struct PluginPayload {
    QString text{};
    qint64 size = 0;
};

// A failure of a plugin's transport; its text is what the plugin's state shows.
class PluginTransportError : public std::runtime_error {
public:
    explicit PluginTransportError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace varnek
