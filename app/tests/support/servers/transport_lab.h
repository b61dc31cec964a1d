#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>
#include <vector>

#include "support/servers/tls_identity.h"

namespace varnek::testing {

// The HTTP/2 transport lab of tools/standin run as a child process with a
// throw-away certificate, for tests and benchmarks of the HTTP/2 client.
// Modes and routes are described in the script.
class TransportLab {
public:
    // maxStreams: the limit the server announces in its SETTINGS, none for
    // the server's default.
    explicit TransportLab(const QString& mode = QStringLiteral("normal"),
                          std::optional<int> maxStreams = std::nullopt);
    ~TransportLab();
    TransportLab(const TransportLab&) = delete;
    TransportLab& operator=(const TransportLab&) = delete;

    // https://127.0.0.1:port
    QUrl baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;
    // Client settings that trust the lab's certificate only.
    QSslConfiguration clientTrust() const { return m_identity.clientTrust(); }

    // Events reported so far whose "event" member is name.
    std::vector<QJsonObject> events(const QString& name) const;
    // Spins the event loop until count such events have arrived (false after a few seconds).
    bool waitForEvents(const QString& name, std::size_t count);
    // Lets the held responses of that name end.
    void release(const QString& name);

private:
    void readOutput();

    TlsIdentity m_identity;
    QTemporaryDir m_files;
    QProcess m_process;
    QByteArray m_pending;
    int m_port = 0;
    std::vector<QJsonObject> m_events;
};

}  // namespace varnek::testing
