/*
 * Keeps one QWebSocket open for a plugin and hands its traffic to the handlers. connectNow
 * replaces the current channel; when a channel disconnects, channelClosed reports it and starts a
 * single-shot timer that leads back to connectNow. m_channel tells the current channel from a
 * replaced one, and m_closed, once set, ends this cycle for good.
 */
#include "plugins/runtime/plugin_websocket_source.h"

#include <QSslSocket>
#include <QWebSocket>

#include "clock/clock.h"

namespace varnek {

PluginWebSocketSource::PluginWebSocketSource(QUrl url, QSslConfiguration tls, Clock& clock,
                                             Handlers handlers)
    : m_url(std::move(url)),
      m_tls(std::move(tls)),
      m_clock(clock),
      m_handlers(std::move(handlers)),
      m_reconnectTimer(clock.createTimer()) {
    // An extra authority may add trust; nothing turns verification off.
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_closed) {
            connectNow();
        }
    });
}

PluginWebSocketSource::~PluginWebSocketSource() {
    close();
}

void PluginWebSocketSource::connectNow() {
    if (m_closed) {
        return;
    }
    m_reconnectTimer->stop();
    dropChannel();
    auto* channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_channel = channel;
    channel->setSslConfiguration(m_tls);
    channel->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    channel->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    connect(channel, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (!m_closed) {
            m_handlers.message(text);
        }
    });
    connect(channel, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
        if (!m_closed) {
            m_handlers.message(QString::fromUtf8(bytes));
        }
    });
    connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, channel] {
                // Reports without scheduling a retry; channelClosed does that when disconnected
                // arrives.
                if (!m_closed && channel == m_channel) {
                    m_handlers.failure(channel->errorString());
                }
            });
    connect(channel, &QWebSocket::disconnected, this, [this, channel] { channelClosed(channel); });
    m_handlers.opening();
    channel->open(m_url);
}

void PluginWebSocketSource::channelClosed(QWebSocket* channel) {
    if (m_closed || channel != m_channel) {
        return;
    }
    // Cleared before the failure handler runs, so a handler that calls close() finds no channel to
    // drop. Deletion is deferred because the channel is still emitting disconnected.
    m_channel.clear();
    channel->deleteLater();
    m_handlers.failure(QStringLiteral("WebSocket 断开，5 秒后重连"));
    // Checked again because the failure handler may have closed the source, as PluginWorker does
    // when its queue overflows.
    if (!m_closed) {
        m_reconnectTimer->start(kReconnectDelayMs);
    }
}

void PluginWebSocketSource::dropChannel() {
    if (QWebSocket* channel = m_channel.data()) {
        // Forgotten and disconnected before abort(), so signals raised by the abort are not taken
        // for a lost connection.
        m_channel.clear();
        channel->disconnect(this);
        channel->abort();
        channel->deleteLater();
    }
}

void PluginWebSocketSource::close() {
    m_closed = true;
    m_reconnectTimer->stop();
    dropChannel();
}

}  // namespace varnek
