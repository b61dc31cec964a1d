#pragma once

#include "services/dmdata/dmdata_gateway.h"

namespace varnek {

// The DMDATA client of a program built without one: the switches are kept so
// that every reader of the arbiter sees the user's settings, but it never
// connects, and binding credentials or checking contracts fails with kReason;
// its credentials holder stays empty.
class UnavailableDmdataGateway final : public DmdataGateway {
public:
    static constexpr char kReason[] = "DMDATA is not available in this build";

    explicit UnavailableDmdataGateway(StatusCallback onStatus);
    ~UnavailableDmdataGateway() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> configure(bool enabled, bool takeoverEarthquake, bool takeoverEew,
                                bool takeoverTsunami) override;
    DmdataStatus status() const override;
    // Nothing is ever received.
    QList<TsunamiAlert> tsunamiAlerts() const override { return {}; }
    QList<JmaXmlReport> reports() const override { return {}; }
    DmdataArbiter& arbiter() override { return m_arbiter; }
    DmdataAuth& auth() override;
    DmdataApi& api() override;
    QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                    const QString& code) override;
    QCoro::Task<void> bindApiKey(const QString& apiKey) override;
    QCoro::Task<void> unbind() override;

private:
    class Refusals;

    StatusCallback m_onStatus;
    DmdataArbiter m_arbiter;
    std::shared_ptr<HttpClient> m_client;
    DmdataAuth m_auth;
    std::unique_ptr<Refusals> m_refusals;
};

}  // namespace varnek
