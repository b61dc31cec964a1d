#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

// Holds one product service built on a feed of the signed-in account. Another
// user name (sign-in, sign-out, another account) gives a new service on a new
// feed, and the old one is disposed with its feed once readers have moved on.
template <class S>
class CatalogServiceNotifier : public Notifier<std::shared_ptr<S>> {
public:
    using Factory = std::function<std::unique_ptr<S>(std::unique_ptr<CatalogFeed>)>;

    CatalogServiceNotifier(ProviderScope& scope, Factory factory)
        : Notifier<std::shared_ptr<S>>(nullptr),
          m_account(scope.read(cloudAccountProvider)),
          m_factory(std::move(factory)) {
        this->replaceUntold(build());
        scope.listenSelect(cloudAccountProvider, this, &signedInUserName,
                           [this](const std::optional<QString>&) {
                               const std::shared_ptr<S> old = service();
                               this->setState(build());
                               old->dispose();
                           });
    }

    ~CatalogServiceNotifier() override { service()->dispose(); }

    const std::shared_ptr<S>& service() const { return *this->state(); }

private:
    std::shared_ptr<const std::shared_ptr<S>> build() {
        return std::make_shared<const std::shared_ptr<S>>(m_factory(m_account.catalogFeed()));
    }

    CloudAccount& m_account;
    Factory m_factory;
};

}  // namespace varnek
