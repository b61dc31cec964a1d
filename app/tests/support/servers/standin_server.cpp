#include "support/servers/standin_server.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTest>

#include <stdexcept>

namespace varnek::testing {

namespace {

constexpr int kStartTimeoutMs = 30'000;
constexpr int kControlTimeoutMs = 10'000;
constexpr int kStopTimeoutMs = 5'000;

}  // namespace

StandinServer::StandinServer() : StandinServer(Options{}) {}

StandinServer::StandinServer(Options options) {
    QStringList arguments{QStringLiteral(VARNEK_STANDIN_SERVER), QStringLiteral("--port"),
                          QStringLiteral("0"), QStringLiteral("--stdin-lifeline")};
    if (!options.scriptPath.isEmpty()) {
        arguments << QStringLiteral("--script") << options.scriptPath;
    }
    if (!options.stateDir.isEmpty()) {
        arguments << QStringLiteral("--state-dir") << options.stateDir;
    }
    if (!options.clientConfigPath.isEmpty()) {
        arguments << QStringLiteral("--client-config") << options.clientConfigPath;
    }
    // Connected before the start, so that output is collected from the beginning. Only standard
    // error is drained here; standard output is left for the ready line.
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_log += m_process.readAllStandardError(); });
    m_process.start(QStringLiteral(VARNEK_NODE_EXECUTABLE), arguments);
    const bool ready = QTest::qWaitFor(
        [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
        kStartTimeoutMs);
    // A complete line counts even if the process has ended since; a timeout or an exit without one
    // throws.
    if (!ready || !m_process.canReadLine()) {
        throw std::runtime_error("the stand-in did not start: " + log().toStdString());
    }
    // A line that is not JSON, or lacks one of the keys read below, throws from the JSON library
    // instead.
    const nlohmann::json line = nlohmann::json::parse(m_process.readLine().toStdString());
    m_baseUrl = QUrl(QString::fromStdString(line.at("baseUrl").get<std::string>()));
    m_caPemPath = QString::fromStdString(line.at("caPem").get<std::string>());
    m_serverKey = QString::fromStdString(line.at("serverKey").get<std::string>());
    m_demoAccount = line.at("demoAccount");
}

QByteArray StandinServer::scriptOutput(const QString& script, const QStringList& arguments) {
    const QString folder = QFileInfo(QStringLiteral(VARNEK_STANDIN_SERVER)).absolutePath();
    QProcess process;
    process.start(QStringLiteral(VARNEK_NODE_EXECUTABLE),
                  QStringList{folder + u'/' + script} + arguments);
    // A script that cannot start or runs too long fails the first test. The exit status comes
    // before the exit code, which means nothing after a crash.
    if (!process.waitForFinished(kStartTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error(script.toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    }
    return process.readAllStandardOutput();
}

StandinServer::~StandinServer() {
    // Closing its stdin ends the stand-in, which then removes its temporary folder.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

QSslConfiguration StandinServer::clientTrust() const {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list of authorities, so those of the system no longer count.
    tls.setCaCertificates(QSslCertificate::fromPath(m_caPemPath, QSsl::Pem));
    return tls;
}

// Not const: it first takes in what the process wrote since the last read, adding to the same
// buffer as the signal handler.
QString StandinServer::log() {
    m_log += m_process.readAllStandardError();
    return QString::fromUtf8(m_log);
}

void StandinServer::arm(const nlohmann::json& fault) {
    control("POST", QStringLiteral("/_standin/arm"), fault);
}

void StandinServer::addAccount(const nlohmann::json& user) {
    control("POST", QStringLiteral("/_standin/accounts"), user);
}

void StandinServer::addDevice(const nlohmann::json& device) {
    control("POST", QStringLiteral("/_standin/devices"), device);
}

void StandinServer::release() {
    control("POST", QStringLiteral("/_standin/release"));
}

void StandinServer::storeSettings(const QString& username, const nlohmann::json& settings) {
    control("POST", QStringLiteral("/_standin/settings"),
            {{"username", username.toStdString()}, {"settings", settings}});
}

void StandinServer::setCaptchaCode(const std::optional<QString>& code) {
    // Without a code an explicit null is sent, so the key is present either way.
    control("POST", QStringLiteral("/_standin/captcha"),
            {{"code", code ? nlohmann::json(code->toStdString()) : nlohmann::json(nullptr)}});
}

void StandinServer::answerNextActivity(const QByteArray& text) {
    control("POST", QStringLiteral("/_standin/activity"), {{"text", text.toStdString()}});
}

nlohmann::json StandinServer::openSession(const nlohmann::json& request) {
    return control("POST", QStringLiteral("/_standin/sessions"), request);
}

nlohmann::json StandinServer::findings() {
    return control("GET", QStringLiteral("/_standin/findings")).at("findings");
}

nlohmann::json StandinServer::state() {
    return control("GET", QStringLiteral("/_standin/state"));
}

void StandinServer::setProducts(const nlohmann::json& products) {
    control("POST", QStringLiteral("/_standin/products"), products);
}

void StandinServer::setPeers(const nlohmann::json& scripts) {
    control("POST", QStringLiteral("/_standin/peers"), scripts);
}

nlohmann::json StandinServer::peers() {
    return control("GET", QStringLiteral("/_standin/peers"));
}

void StandinServer::setDown(bool down) {
    control("POST", QStringLiteral("/_standin/outage"), {{"down", down}});
}

void StandinServer::reset() {
    control("POST", QStringLiteral("/_standin/reset"));
}

// Blocks its caller but runs the event loop while it waits, so timers and other replies of the
// test may be handled during the call.
nlohmann::json StandinServer::control(const QByteArray& method, const QString& path,
                                      const nlohmann::json& body) {
    // A manager for each call keeps no connection open between calls; the reply is its child and
    // cannot outlive this function.
    QNetworkAccessManager network;
    QUrl url = m_baseUrl;
    // Replaces the path of the base address and keeps its scheme, host and port.
    url.setPath(path);
    QNetworkRequest request(url);
    request.setSslConfiguration(clientTrust());
    QByteArray payload;
    // A null body, the default, means no body and no content type, as for the GET calls.
    if (!body.is_null()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
        payload = QByteArray::fromStdString(body.dump());
    }
    QNetworkReply* reply = network.sendCustomRequest(request, method, payload);
    const bool finished =
        QTest::qWaitFor([reply] { return reply->isFinished(); }, kControlTimeoutMs);
    // Read before the check below, so that a refusal's text gets into the exception.
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    // Any status but 200 fails, other successes included. Without a response there is no status
    // attribute, and the message shows 0.
    if (!finished || status != 200) {
        throw std::runtime_error("stand-in " + path.toStdString() + " failed (" +
                                 std::to_string(status) + "): " + answer.toStdString());
    }
    // The answer must be JSON even where the caller ignores it; an empty body would throw here.
    return nlohmann::json::parse(answer.toStdString());
}

}  // namespace varnek::testing
