#pragma once

#include <QDateTime>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "services/dmdata/dmdata_gateway.h"
#include "services/dmdata/dmdata_rest_client.h"
#include "services/dmdata/telegrams/dmdata_bulletin_parses.h"
#include "services/dmdata/telegrams/dmdata_document_store.h"
#include "services/dmdata/telegrams/dmdata_eew_sequencer.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"

namespace varnek {

class Clock;
class ClockTimer;
class DmdataSocket;
class HttpClient;

// Where the DMDATA hosts are and whom to trust there.
struct DmdataHosts {
    QUrl authBase;
    QUrl apiBase;
    QSslConfiguration tls;
};

// The DMDATA client of the app: applies the settings, checks the contracts
// (retrying without limit), runs one realtime socket for the contracted kinds,
// reads what arrives and keeps the latest bulletins.
//
// Work still in flight when the settings change, credentials are bound or
// unbound belongs to an older generation: a contract check or parse that
// finishes after that does nothing, so no socket runs while off or unbound and
// only the latest configuration takes effect.
class DmdataLiveGateway final : public QObject, public DmdataGateway {
    Q_OBJECT
public:
    static constexpr auto kOff = "未启用";
    static constexpr auto kDisabled = "已停用";
    static constexpr auto kUnbound = "未绑定";
    static constexpr auto kChecking = "正在核对契约…";
    static constexpr auto kConnecting = "契约已确认，正在连接…";
    static constexpr auto kNothingContracted = "契约有效，但无可用配信区分";
    static constexpr auto kRetrying = "契约核对失败，正在重试…";

    DmdataLiveGateway(Clock& clock, DmdataHosts hosts, DmdataCredentialStore store,
                      FeedCallback onFeed, StatusCallback onStatus);
    ~DmdataLiveGateway() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> configure(bool enabled, bool takeoverEarthquake, bool takeoverEew,
                                bool takeoverTsunami) override;
    DmdataStatus status() const override;
    QList<TsunamiAlert> tsunamiAlerts() const override;
    QList<JmaXmlReport> reports() const override;
    DmdataArbiter& arbiter() override { return m_arbiter; }
    DmdataAuth& auth() override { return m_auth; }
    DmdataApi& api() override { return m_api; }
    QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                    const QString& code) override;
    QCoro::Task<void> bindApiKey(const QString& apiKey) override;
    QCoro::Task<void> unbind() override;

    // The wait before contract retry n (from 0): 3, 6, 12, 24, then 48 s.
    static qint64 contractRetryDelayMs(int retry);
    // No bulletin is waiting for its parse.
    bool parsesIdle() const { return m_parses.isIdle(); }

private:
    QCoro::Task<void> connectAfterBinding();
    QCoro::Task<void> ensureContractsAndConnect();
    void scheduleContractRetry();
    void startSocket(const DmdataCapabilities& capabilities);
    void stopSocket();
    // Everything started before belongs to an older generation from here on.
    void abandonWork();
    void handleTelegram(const DmdataTelegram& telegram);
    void handleEew(const DmdataTelegram& telegram);
    void applyBulletin(const DmdataParsedBulletin& parsed);
    void emitStatus();

    Clock& m_clock;
    FeedCallback m_onFeed;
    StatusCallback m_onStatus;
    QSslConfiguration m_socketTls;
    std::shared_ptr<HttpClient> m_http;
    DmdataArbiter m_arbiter;
    DmdataAuth m_auth;
    DmdataRestClient m_api;
    const DmdataTelegramParser m_parser;
    DmdataEewSequencer m_sequencer;
    DmdataBulletinParses m_parses;
    std::unique_ptr<DmdataSocket> m_socket;
    std::unique_ptr<ClockTimer> m_retryTimer;
    int m_retryCount = 0;
    quint64 m_generation = 0;

    QString m_message = QString::fromUtf8(kOff);
    std::optional<QDateTime> m_lastTelegramAt;
    std::optional<QString> m_lastError;
    qint64 m_telegramCount = 0;
    QList<DmdataContract> m_contracts;
    DmdataDocumentStore<TsunamiAlert> m_tsunamiDocuments;
    DmdataDocumentStore<JmaXmlReport> m_reportDocuments;
};

}  // namespace varnek
