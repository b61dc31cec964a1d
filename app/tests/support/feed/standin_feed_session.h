#pragma once

#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

#include "endpoints/service_endpoints.h"
#include "services/cloud/cloud_api.h"

namespace varnek {
class CatalogFeed;
class Clock;
class Ed25519KeyPair;
class SharedPeerCache;
}  // namespace varnek

namespace varnek::testing {

class StandinServer;

// The demo account of a running stand-in signed in with a fresh installation
// key, ready to hand out real feed clients over the stand-in's trust.
class StandinFeedSession {
public:
    // Signs in at once; throws std::runtime_error when the stand-in refuses.
    StandinFeedSession(StandinServer& standin, Clock& clock);
    ~StandinFeedSession();

    // A new feed client of this session; it must go before this session does. With
    // peers, shareable scopes look there first.
    std::unique_ptr<CatalogFeed> catalogFeed(SharedPeerCache* peers = nullptr);
    // Whether every feed client handed out has been destroyed.
    bool feedsGone() const;
    const ServiceEndpoints& endpoints() const { return m_endpoints; }
    const std::shared_ptr<const Ed25519KeyPair>& installationKey() const { return m_key; }

private:
    Clock& m_clock;
    QTemporaryDir m_dir;
    ServiceEndpoints m_endpoints;
    std::unique_ptr<CloudApi> m_api;
    std::shared_ptr<const Ed25519KeyPair> m_key;
    std::optional<QString> m_token;
    std::vector<QPointer<QObject>> m_feeds;
};

}  // namespace varnek::testing
