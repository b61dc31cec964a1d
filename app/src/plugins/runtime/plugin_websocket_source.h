#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWebSocket;

namespace varnek {

class Clock;
class ClockTimer;

// A plugin's WebSocket, held open: every message goes to the handler, and a channel that
// closes is opened again 5 seconds later on the clock, until the source is closed. The socket
// buffers at most a little more than one payload's worth of bytes, so an endless frame or
// message ends the channel instead of the memory; TLS is verified as configured.
class PluginWebSocketSource : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReconnectDelayMs = 5000;
    // A payload is capped in characters; UTF-8 spends at most 3 bytes on each.
    static constexpr qint64 kMaxMessageBytes = 3 * 1024 * 1024;

    struct Handlers {
        std::function<void()> opening;                     // a channel is being opened
        std::function<void(const QString& text)> message;  // text, or bytes read as UTF-8
        std::function<void(const QString& text)> failure;  // the channel failed or closed
    };

    // The clock outlives the source.
    PluginWebSocketSource(QUrl url, QSslConfiguration tls, Clock& clock, Handlers handlers);
    ~PluginWebSocketSource() override;

    // Drops the current channel, if any, and opens a new one.
    void connectNow();
    // Closes the channel for good; nothing more is reported.
    void close();

private:
    void dropChannel();
    void channelClosed(QWebSocket* channel);

    QUrl m_url;
    QSslConfiguration m_tls;
    Clock& m_clock;
    Handlers m_handlers;
    QPointer<QWebSocket> m_channel;
    std::unique_ptr<ClockTimer> m_reconnectTimer;
    bool m_closed = false;
};

}  // namespace varnek
