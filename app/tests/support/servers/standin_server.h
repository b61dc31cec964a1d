#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include <nlohmann/json.hpp>

namespace varnek::testing {

// The local stand-in of the makers' service and feed (tools/standin/server.js),
// run as a child process for one test. It listens on 127.0.0.1 with a
// throw-away certificate authority and ends when this object goes (or when
// the test process dies, through its stdin).
class StandinServer {
public:
    struct Options {
        QString scriptPath{};  // scenario script; the default plays an empty catalog
        QString stateDir{};    // keeps the authority and the signing seed; temporary when empty
        // The client policy file, read again on every request; the fixture when empty.
        QString clientConfigPath{};
    };

    // Starts the stand-in and waits for its ready line; throws std::runtime_error
    // with the stand-in's own output when it does not start.
    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    QUrl baseUrl() const { return m_baseUrl; }
    // Path of the PEM file of the stand-in's certificate authority.
    QString caPemPath() const { return m_caPemPath; }
    // The feed signer's Ed25519 public key, 43 characters of base64url.
    QString serverKey() const { return m_serverKey; }
    // {"user", "password", "captcha"} of the account the stand-in always has.
    const nlohmann::json& demoAccount() const { return m_demoAccount; }
    // TLS settings that trust the stand-in's authority and nothing else.
    QSslConfiguration clientTrust() const;

    // Arms a fault for the first request it matches (see tools/standin/server/faults.js).
    void arm(const nlohmann::json& fault);
    // Lets the requests kept back by "hold" faults go on; state()["heldRequests"] counts them.
    void release();
    // Adds a user: {"username", "password", "nickname"?, "twoStepCode"?}; a
    // null nickname leaves it out of every answer.
    void addAccount(const nlohmann::json& user);
    // Adds or updates a device that signed in to an account elsewhere: {"username",
    // "deviceId", "lastLogin"? (ms since the epoch), "revoked"?}.
    void addDevice(const nlohmann::json& device);
    // Stores an account's synchronised settings as another device would (null: none),
    // raising their revision.
    void storeSettings(const QString& username, const nlohmann::json& settings);
    // The code of every captcha from now on (4 to 8 digits, its length the captcha's digits);
    // none: the demo account's again.
    void setCaptchaCode(const std::optional<QString>& code);
    // The next activity report is answered with this text exactly.
    void answerNextActivity(const QByteArray& text);
    // Opens a session behind the client's back: {"username", "feedKey"?,
    // "legacyAnswer"?}; answers {"token", "expiresAt"}.
    nlohmann::json openSession(const nlohmann::json& request);
    // What the stand-in found wrong in the requests it received.
    nlohmann::json findings();
    nlohmann::json state();
    // Replaces product scopes: {scope: product or null} (see tools/standin/server/products.js).
    void setProducts(const nlohmann::json& products);
    // Replaces peer scripts: {scope: script or null} (see tools/standin/server/peer_sharing.js).
    void setPeers(const nlohmann::json& scripts);
    // What peer sharing saw: requests with their announcements, signals, listening peers, offers.
    nlohmann::json peers();
    // While down, every service connection is cut as soon as it asks anything.
    void setDown(bool down);
    // The standard output of a Node script of tools/standin (path relative to that folder),
    // such as a fixture maker; throws std::runtime_error when it fails.
    static QByteArray scriptOutput(const QString& script, const QStringList& arguments = {});
    // Forgets sessions, challenges, faults and findings.
    void reset();
    // The stand-in's log (one line per request) up to now.
    QString log();

private:
    nlohmann::json control(const QByteArray& method, const QString& path,
                           const nlohmann::json& body = nullptr);

    QProcess m_process;
    QByteArray m_log;
    QUrl m_baseUrl;
    QString m_caPemPath;
    QString m_serverKey;
    nlohmann::json m_demoAccount;
};

}  // namespace varnek::testing
