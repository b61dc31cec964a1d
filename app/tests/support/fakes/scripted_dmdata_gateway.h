#pragma once

#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/dmdata/dmdata_api.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_gateway.h"

namespace varnek::testing {

// A DMDATA client for pages and views: it records every call, answers contract checks from
// a field, keeps API-key credentials in memory (the real DmdataAuth over a memory store, so
// the masked display is the real one), and can hold a call open or fail the next one.
class ScriptedDmdataGateway final : public DmdataGateway, public DmdataApi {
public:
    ScriptedDmdataGateway(StatusCallback onStatus, Clock& clock, QUrl authBase = {})
        : m_onStatus(std::move(onStatus)),
          m_auth(clock,
                 std::make_shared<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                 std::move(authBase),
                 DmdataCredentialStore(std::make_shared<MemorySecureStore>(), QString())) {}

    // What the status snapshot says besides the arbiter.
    QString message = QStringLiteral("未启用");
    std::optional<QDateTime> lastTelegramAt;
    std::optional<QString> lastError;
    qint64 telegramCount = 0;
    QList<DmdataContract> contracts;
    // Calls in order: "bind <key>", "verify", "oauth <state> <code>", "unbind", "configure …".
    QStringList calls;
    // The next bind, OAuth completion, contract check or unbind fails with this.
    std::optional<DmdataException> failNext;
    // While set, those calls wait until it is resolved.
    std::shared_ptr<Deferred<void>> hold;

    // Tells the controller, as the client does on a change of its own.
    void announce() const { m_onStatus(status()); }

    QCoro::Task<void> initialize() override { co_return; }
    QCoro::Task<void> configure(bool enabled, bool earthquake, bool eew, bool tsunami) override {
        calls.append(QStringLiteral("configure %1%2%3%4")
                         .arg(enabled)
                         .arg(earthquake)
                         .arg(eew)
                         .arg(tsunami));
        m_arbiter.enabled = enabled;
        m_arbiter.takeoverEarthquake = earthquake;
        m_arbiter.takeoverEew = eew;
        m_arbiter.takeoverTsunami = tsunami;
        announce();
        co_return;
    }
    DmdataStatus status() const override {
        DmdataStatus status(m_arbiter);
        status.message = message;
        status.lastTelegramAt = lastTelegramAt;
        status.lastError = lastError;
        status.telegramCount = telegramCount;
        status.contracts = contracts;
        return status;
    }
    QList<TsunamiAlert> tsunamiAlerts() const override { return {}; }
    QList<JmaXmlReport> reports() const override { return {}; }
    DmdataArbiter& arbiter() override { return m_arbiter; }
    DmdataAuth& auth() override { return m_auth; }
    DmdataApi& api() override { return *this; }

    QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                    const QString& code) override {
        calls.append(QStringLiteral("oauth %1 %2").arg(session.state, code));
        co_await held();
        m_arbiter.bound = true;
    }
    QCoro::Task<void> bindApiKey(const QString& apiKey) override {
        calls.append(QStringLiteral("bind ") + apiKey);
        co_await held();
        co_await m_auth.bindApiKey(apiKey);
        m_arbiter.bound = true;
    }
    QCoro::Task<void> unbind() override {
        calls.append(QStringLiteral("unbind"));
        co_await held();
        co_await m_auth.unbind();
        m_arbiter.bound = false;
        m_arbiter.connected = false;
        m_arbiter.clearContracts();
        message = QStringLiteral("未绑定");
        lastError.reset();
    }
    QCoro::Task<QList<DmdataContract>> fetchContracts() override {
        calls.append(QStringLiteral("verify"));
        co_await held();
        // A copy: co_return of a member would move it out.
        co_return QList<DmdataContract>(contracts);
    }
    QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities) override {
        co_return DmdataSocketTicket{};
    }
    QCoro::Task<void> closeSocket(qint64) override { co_return; }

private:
    QCoro::Task<void> held() {
        if (hold) {
            const std::shared_ptr<Deferred<void>> gate = hold;
            co_await gate->wait();
        }
        if (failNext) {
            const DmdataException failure = *failNext;
            failNext.reset();
            throw failure;
        }
    }

    StatusCallback m_onStatus;
    DmdataArbiter m_arbiter;
    DmdataAuth m_auth;
};

}  // namespace varnek::testing
