/*
 * Makes one gateway to the DMDATA client observable. The gateway receives two callbacks when it is
 * made: one fans each feed out to the attached listeners, the other turns status changes into
 * changed(). Binding, unbinding and contract checks await the gateway and then emit changed() only
 * if the controller still lives.
 */
#include "state/sources/dmdata_controller.h"
#include "async/alive_guard.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace varnek {

// Both callbacks capture this. The gateway is the last member declared, so the listener list
// exists before the gateway is made and outlasts it on destruction.
DmdataController::DmdataController(const DmdataGateway::Factory& makeGateway)
    : m_gateway(makeGateway([this](const DmdataFeed& feed) { deliver(feed); },
                            [this](const DmdataStatus&) { Q_EMIT changed(); })) {}

DmdataController::~DmdataController() = default;

QCoro::Task<void> DmdataController::initialize() {
    return m_gateway->initialize();
}

QCoro::Task<void> DmdataController::applySettings(bool enabled, bool takeoverEarthquake,
                                                  bool takeoverEew, bool takeoverTsunami) {
    return m_gateway->configure(enabled, takeoverEarthquake, takeoverEew, takeoverTsunami);
}

QCoro::Task<void> DmdataController::completeOAuth(DmdataOAuthSession session, QString code) {
    // Taken before the wait, because the controller may be destroyed while the gateway works and
    // its signal must not be emitted after that.
    const AliveGuard alive(this);
    co_await m_gateway->completeOAuth(session, code);
    if (alive) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> DmdataController::bindApiKey(QString apiKey) {
    const AliveGuard alive(this);
    co_await m_gateway->bindApiKey(apiKey);
    if (alive) {
        Q_EMIT changed();
    }
}

QCoro::Task<void> DmdataController::unbind() {
    const AliveGuard alive(this);
    co_await m_gateway->unbind();
    if (alive) {
        Q_EMIT changed();
    }
}

QCoro::Task<DmdataCapabilities> DmdataController::verify() {
    const AliveGuard alive(this);
    const QList<DmdataContract> contracts = co_await m_gateway->api().fetchContracts();
    std::vector<nlohmann::json> kinds;
    for (const DmdataContract& contract : contracts) {
        kinds.push_back(contract.toCapabilitiesJson());
    }
    const DmdataCapabilities capabilities = DmdataCapabilities::fromContracts(kinds);
    // The caller gets the result even when the controller has gone; only storing and telling need
    // it alive. The arbiter is updated before changed(), so a slot that reads it sees the new
    // coverage.
    if (alive) {
        arbiter().contracted = capabilities;
        Q_EMIT changed();
    }
    co_return capabilities;
}

void DmdataController::attachFeed(const DmdataFeedListener& listener) {
    // Shared pointers are compared, not functions: attaching one pointer twice still gives one
    // call per feed, while two pointers to the same function count as two listeners.
    if (std::find(m_feedListeners.begin(), m_feedListeners.end(), listener) ==
        m_feedListeners.end()) {
        m_feedListeners.push_back(listener);
    }
}

void DmdataController::detachFeed(const DmdataFeedListener& listener) {
    std::erase(m_feedListeners, listener);
}

void DmdataController::deliver(const DmdataFeed& feed) const {
    for (const DmdataFeedListener& listener : m_feedListeners) {
        (*listener)(feed);
    }
}

const Provider<DmdataController> dmdataControllerProvider{
    [](ProviderScope&) -> std::unique_ptr<DmdataController> {
        throw std::logic_error("dmdataControllerProvider: no DMDATA client was put into the scope");
    }};

}  // namespace varnek
