#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "services/feed/catalog_feed.h"

namespace varnek {

class Clock;

// A feed client of the account session that tells the account what only the
// feed finds out. A refusal of the session's installation key
// ("feed_key_required") means the session is bound to a key this installation
// no longer has, and only a new sign-in binds the current one. A refusal of the
// session itself ("session_expired") is checked with the account at once: when
// the account finds the session still good, the catalogue stream, which the
// refusal ended, connects again after a pause (2 s, doubling to 30 s while
// refusals repeat); otherwise the account signs out, and the stream ends.
// Everything else passes through unchanged.
class SessionCatalogFeed final : public CatalogFeed {
public:
    struct Account {
        std::function<void()> keyRefused;
        // Checks the session the feed found refused; true when it still holds.
        std::function<QCoro::Task<bool>()> sessionRefused;
    };
    static constexpr qint64 kFirstResumeMs = 2'000;
    static constexpr qint64 kMaxResumeMs = 30'000;

    SessionCatalogFeed(std::unique_ptr<CatalogFeed> feed, Clock& clock, Account account);
    ~SessionCatalogFeed() override;

    QCoro::AsyncGenerator<CatalogUpdate> updates() override;
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override;
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                           nlohmann::ordered_json input,
                                                           bool refresh = false) override;
    QCoro::AsyncGenerator<QByteArray> liveMedia() override;
    void dispose() override;

    // What the streams hold of this object: they may outlive it.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace varnek
