/*
 * Wraps a catalogue feed and tells the account of refusals while passing the items on. Resource
 * and media streams carry a refusal as a thrown CloudError, which is reported and rethrown; the
 * catalogue stream carries it as the status of an update and may connect again. The streams share
 * one state block with the object, through which disposal reaches them.
 */
#include "services/account/session_catalog_feed.h"

#include <algorithm>

#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "services/cloud/cloud_error.h"

namespace varnek {

namespace {

constexpr auto kKeyRequired = "feed_key_required";
constexpr auto kSessionExpired = "session_expired";

// Rethrowing is how the type behind an exception_ptr is found, so the pointer must not be null. A
// failure other than a CloudError gives none, and the account is then not told.
std::optional<QString> cloudCodeOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        return error.error;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

struct SessionCatalogFeed::Shared {
    std::unique_ptr<CatalogFeed> feed;
    Clock& clock;
    Account account;
    bool disposed = false;
    // The pause before the catalogue connects again, while one runs; dispose cuts it short.
    std::shared_ptr<Deferred<void>> pause;

    // Tells the account of a refusal that concerns it, without waiting for its check.
    void tell(const QString& code) {
        if (code == QLatin1String(kKeyRequired)) {
            account.keyRefused();
        } else if (code == QLatin1String(kSessionExpired)) {
            // The account's answer is not used here, since the stream that failed ends either way.
            startUnawaited(QStringLiteral("session catalog feed: session refused"),
                           account.sessionRefused());
        }
    }
};

namespace {

QCoro::Task<void> pauseFor(std::shared_ptr<SessionCatalogFeed::Shared> shared, qint64 ms) {
    const auto over = Deferred<void>::create();
    // Published before the timer starts so that dispose can end the wait early: both resolve the
    // same object, and the first to do so resumes the coroutine.
    shared->pause = over;
    const std::unique_ptr<ClockTimer> timer = shared->clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [over] { over->resolve(); });
    timer->start(ms);
    co_await over->wait();
}

// Passes every item on; a failure is passed on too, after the account was told of it.
template <typename Item>
QCoro::AsyncGenerator<Item> watched(std::shared_ptr<SessionCatalogFeed::Shared> shared,
                                    QCoro::AsyncGenerator<Item> stream) {
    std::exception_ptr failure;
    try {
        auto position = co_await stream.begin();
        while (position != stream.end()) {
            Item item = std::move(*position);
            co_yield item;
            co_await ++position;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const std::optional<QString> code = cloudCodeOf(failure)) {
            shared->tell(*code);
        }
        std::rethrow_exception(failure);
    }
}

// The catalogue stream never fails: its last word is a status update.
QCoro::AsyncGenerator<CatalogUpdate> watchedUpdates(
    std::shared_ptr<SessionCatalogFeed::Shared> shared) {
    qint64 pauseMs = SessionCatalogFeed::kFirstResumeMs;
    while (!shared->disposed) {
        bool refused = false;
        {
            // The inner block destroys the ended stream before the account is asked and the pause
            // begins, so it is not held while waiting.
            QCoro::AsyncGenerator<CatalogUpdate> stream = shared->feed->updates();
            auto position = co_await stream.begin();
            while (position != stream.end()) {
                CatalogUpdate update = std::move(*position);
                // Told before the update goes on: a reader may stop at it.
                if (update.status == QLatin1String(kKeyRequired)) {
                    shared->account.keyRefused();
                }
                // Only remembered here, so that the reader still gets this update; a later update
                // does not clear it.
                refused = refused || update.status == QLatin1String(kSessionExpired);
                // Events show that the session was accepted, so the next refusal starts again from
                // the shortest pause.
                if (update.events) {
                    pauseMs = SessionCatalogFeed::kFirstResumeMs;
                }
                co_yield update;
                co_await ++position;
            }
        }
        // Without a session refusal the end of the stream is final.
        if (!refused || shared->disposed) {
            co_return;
        }
        // The stream ended at the refusal; whether to go on is the account's call.
        QCoro::Task<bool> checking = shared->account.sessionRefused();
        // The flag is read again because dispose may have run during the check.
        if (!co_await std::move(checking) || shared->disposed) {
            co_return;
        }
        QCoro::Task<void> pause = pauseFor(shared, pauseMs);
        // When dispose cuts this short, the loop condition sees the flag and the stream ends
        // without connecting again.
        co_await std::move(pause);
        // Repeated refusals wait 2, 4, 8, 16 and then 30 s: twice 16,000 is 32,000, which the
        // limit lowers to 30,000.
        pauseMs = std::min(pauseMs * 2, SessionCatalogFeed::kMaxResumeMs);
    }
}

}  // namespace

SessionCatalogFeed::SessionCatalogFeed(std::unique_ptr<CatalogFeed> feed, Clock& clock,
                                       Account account)
    : m_shared(std::make_shared<Shared>(
          Shared{std::move(feed), clock, std::move(account), false, nullptr})) {}

SessionCatalogFeed::~SessionCatalogFeed() {
    // Readers may still hold streams that keep the shared state alive, so they have to be told to
    // stop.
    dispose();
}

QCoro::AsyncGenerator<CatalogUpdate> SessionCatalogFeed::updates() {
    return watchedUpdates(m_shared);
}

QCoro::AsyncGenerator<FeedResource> SessionCatalogFeed::resources(QString scope) {
    // The feed is asked for its stream at the call itself, whereas the catalogue stream asks only
    // once it is read.
    return watched(m_shared, m_shared->feed->resources(std::move(scope)));
}

QCoro::AsyncGenerator<FeedResource> SessionCatalogFeed::resourcesWithInput(
    QString scope, nlohmann::ordered_json input, bool refresh) {
    return watched(m_shared,
                   m_shared->feed->resourcesWithInput(std::move(scope), std::move(input), refresh));
}

QCoro::AsyncGenerator<QByteArray> SessionCatalogFeed::liveMedia() {
    return watched(m_shared, m_shared->feed->liveMedia());
}

void SessionCatalogFeed::dispose() {
    // Set before the pause is resolved: the coroutine that this resumes must already find the
    // flag, or it would connect again.
    m_shared->disposed = true;
    if (m_shared->pause) {
        m_shared->pause->resolve();
    }
    m_shared->feed->dispose();
}

}  // namespace varnek
