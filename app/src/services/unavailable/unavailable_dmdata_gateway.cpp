#include "services/unavailable/unavailable_dmdata_gateway.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace varnek {

namespace {

[[noreturn]] void refuse() {
    throw std::runtime_error(UnavailableDmdataGateway::kReason);
}

}  // namespace

// The sign-in and the contract check, both refused.
class UnavailableDmdataGateway::Refusals final : public DmdataAuth, public DmdataApi {
public:
    QCoro::Task<DmdataOAuthSession> beginOAuth() override {
        refuse();
        co_return DmdataOAuthSession{};
    }
    QCoro::Task<std::vector<nlohmann::json>> fetchContracts() override {
        refuse();
        co_return std::vector<nlohmann::json>{};
    }
};

UnavailableDmdataGateway::UnavailableDmdataGateway(StatusCallback onStatus)
    : m_onStatus(std::move(onStatus)), m_refusals(std::make_unique<Refusals>()) {}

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
    m_onStatus(status());
    co_return;
}

DmdataStatus UnavailableDmdataGateway::status() const {
    DmdataStatus status(m_arbiter);
    status.message = QString::fromLatin1(kReason);
    return status;
}

DmdataAuth& UnavailableDmdataGateway::auth() {
    return *m_refusals;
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
