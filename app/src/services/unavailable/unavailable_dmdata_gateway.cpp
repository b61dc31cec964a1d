/*
 * Keeps the takeover switches in the arbiter and refuses whatever would need a connection. The
 * status is built from the arbiter on each call, so the callback gets the current switches along
 * with the fixed reason. Refusals are thrown inside coroutines, so callers meet them when they
 * await the task.
 */
#include "services/unavailable/unavailable_dmdata_gateway.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"

namespace varnek {

namespace {

[[noreturn]] void refuse() {
    throw std::runtime_error(UnavailableDmdataGateway::kReason);
}

}  // namespace

// Every REST call refused.
class UnavailableDmdataGateway::Refusals final : public DmdataApi {
public:
    QCoro::Task<QList<DmdataContract>> fetchContracts() override {
        refuse();
        // Never reached, but co_return is what makes this a coroutine; without it the exception
        // would leave the call itself instead of the awaited task.
        co_return QList<DmdataContract>{};
    }
    QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities) override {
        refuse();
        co_return DmdataSocketTicket{};
    }
    // Succeeds quietly, as startSocket never hands out a socket to close.
    QCoro::Task<void> closeSocket(qint64) override { co_return; }
};

// m_client is declared before m_auth and so is built first; in the other order m_auth would
// receive a pointer not yet constructed.
UnavailableDmdataGateway::UnavailableDmdataGateway(StatusCallback onStatus)
    : m_onStatus(std::move(onStatus)),
      // Nothing is ever bound: the holder stays empty, its store in memory, its client closed.
      m_client(std::make_shared<NetworkHttpClient>(QSslConfiguration::defaultConfiguration())),
      m_auth(Clock::system(), m_client, QUrl(),
             DmdataCredentialStore(std::make_shared<MemorySecureStore>(), QString())),
      m_refusals(std::make_unique<Refusals>()) {
    m_client->close();
}

// Defined here because the unique_ptr needs the complete Refusals type to delete it.
UnavailableDmdataGateway::~UnavailableDmdataGateway() = default;

QCoro::Task<void> UnavailableDmdataGateway::initialize() {
    m_onStatus(status());
    co_return;
}

QCoro::Task<void> UnavailableDmdataGateway::configure(bool enabled, bool takeoverEarthquake,
                                                      bool takeoverEew, bool takeoverTsunami) {
    m_arbiter.enabled = enabled;
    m_arbiter.takeoverEarthquake = takeoverEarthquake;
    m_arbiter.takeoverEew = takeoverEew;
    m_arbiter.takeoverTsunami = takeoverTsunami;
    // Comes after the switches are stored, since status copies them from the arbiter.
    m_onStatus(status());
    co_return;
}

DmdataStatus UnavailableDmdataGateway::status() const {
    DmdataStatus status(m_arbiter);
    status.message = QString::fromLatin1(kReason);
    return status;
}

DmdataAuth& UnavailableDmdataGateway::auth() {
    return m_auth;
}

DmdataApi& UnavailableDmdataGateway::api() {
    return *m_refusals;
}

QCoro::Task<void> UnavailableDmdataGateway::completeOAuth(const DmdataOAuthSession&,
                                                          const QString&) {
    refuse();
    co_return;
}

QCoro::Task<void> UnavailableDmdataGateway::bindApiKey(const QString&) {
    refuse();
    co_return;
}

// Nothing is ever bound, so there is nothing to undo.
QCoro::Task<void> UnavailableDmdataGateway::unbind() {
    co_return;
}

}  // namespace varnek
