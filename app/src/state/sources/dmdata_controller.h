#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "reactive/notifier.h"
#include "reactive/provider_scope.h"
#include "services/dmdata/dmdata_gateway.h"

namespace varnek {

// Called with every DMDATA delivery; attached and detached by identity.
using DmdataFeedListener = std::shared_ptr<const std::function<void(const DmdataFeed&)>>;

// The one observable owner of the DMDATA client. Tells its listeners (changed)
// on every status change of the client and after binding, unbinding and
// contract checks.
class DmdataController : public NotifierBase {
    Q_OBJECT
public:
    explicit DmdataController(const DmdataGateway::Factory& makeGateway);
    ~DmdataController() override;

    // The client's own take-over switches, shared with everyone who reads them.
    DmdataArbiter& arbiter() const { return m_gateway->arbiter(); }
    DmdataStatus status() const { return m_gateway->status(); }
    DmdataAuth& auth() const { return m_gateway->auth(); }
    const DmdataGateway& gateway() const { return *m_gateway; }

    QCoro::Task<void> initialize();
    QCoro::Task<void> applySettings(bool enabled, bool takeoverEarthquake, bool takeoverEew,
                                    bool takeoverTsunami);
    // Failures reach the caller; nothing is told then.
    QCoro::Task<void> completeOAuth(DmdataOAuthSession session, QString code);
    QCoro::Task<void> bindApiKey(QString apiKey);
    QCoro::Task<void> unbind();
    // Checks the account's contracts and stores what they cover in the arbiter.
    QCoro::Task<DmdataCapabilities> verify();

    void attachFeed(const DmdataFeedListener& listener);
    void detachFeed(const DmdataFeedListener& listener);

private:
    void deliver(const DmdataFeed& feed) const;

    std::vector<DmdataFeedListener> m_feedListeners;
    std::unique_ptr<DmdataGateway> m_gateway;
};

// The start-up puts in the controller over the real client; a scope without
// one fails on first read.
extern const Provider<DmdataController> dmdataControllerProvider;

}  // namespace varnek
