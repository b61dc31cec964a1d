/*
 * Runs a Node script as a child process and exchanges JSON lines with it: reports come in on its
 * standard output, commands go out on its standard input. The constructor writes the certificate
 * files, starts the script and returns once readOutput() has seen a port. Later reports gather in
 * m_events, which events() filters and waitForEvents() polls. Waiting spins the Qt event loop,
 * since output arrives by signal.
 */
#include "support/servers/transport_lab.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace varnek::testing {

namespace {

constexpr int kWaitMs = 20'000;

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // A short write counts as a failure too. QFile's destructor closes the file on return, so the
    // contents are written before the child starts.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        qFatal("transport lab: cannot write %s", qPrintable(path));
    }
}

bool spinUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs);
}

}  // namespace

TransportLab::TransportLab(const QString& mode, std::optional<int> maxStreams)
    : m_identity(TlsIdentity::throwaway()) {
    const QString cert = m_files.filePath(QStringLiteral("cert.pem"));
    const QString key = m_files.filePath(QStringLiteral("key.pem"));
    writeFile(cert, m_identity.certificate.toPem());
    writeFile(key, m_identity.key.toPem());

    QStringList arguments = {QStringLiteral(VARNEK_TRANSPORT_LAB_SCRIPT),
                             QStringLiteral("--cert"),
                             cert,
                             QStringLiteral("--key"),
                             key,
                             QStringLiteral("--mode"),
                             mode};
    if (maxStreams) {
        arguments << QStringLiteral("--max-streams") << QString::number(*maxStreams);
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
    m_process.start(QStringLiteral(VARNEK_NODE_EXECUTABLE), arguments);
    // Port 0 means none was announced yet. Only the port is watched, so a process that fails to
    // start is also reported after the full wait.
    if (!spinUntil([this] { return m_port != 0; })) {
        qFatal("transport lab did not start: %s", qPrintable(m_process.errorString()));
    }
}

TransportLab::~TransportLab() {
    // m_pending and m_events are destroyed before m_process, so the output handler must be gone by
    // then.
    m_process.disconnect();
    // Closing its input ends the lab; kill it if it lingers.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2'000)) {
        m_process.kill();
        m_process.waitForFinished(2'000);
    }
}

QUrl TransportLab::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

QUrl TransportLab::url(const QString& pathAndQuery) const {
    return baseUrl().resolved(QUrl(pathAndQuery));
}

std::vector<QJsonObject> TransportLab::events(const QString& name) const {
    std::vector<QJsonObject> matching;
    for (const QJsonObject& event : m_events) {
        if (event.value(QStringLiteral("event")).toString() == name) {
            matching.push_back(event);
        }
    }
    return matching;
}

bool TransportLab::waitForEvents(const QString& name, std::size_t count) {
    // Counts everything since the start, not since this call, because events are not removed once
    // seen.
    return spinUntil([&] { return events(name).size() >= count; });
}

void TransportLab::release(const QString& name) {
    const QJsonObject command{{QStringLiteral("release"), name}};
    // Compact JSON holds no line break of its own, so the newline marks the end of one command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void TransportLab::readOutput() {
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    // One read may hold several lines or end inside one; the unfinished rest waits in m_pending.
    // After {"port":50 nothing happens, and when 01} and a newline follow, m_port becomes 5001.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (line.contains(QStringLiteral("port"))) {
            m_port = line.value(QStringLiteral("port")).toInt();
        } else {
            m_events.push_back(line);
        }
    }
}

}  // namespace varnek::testing
