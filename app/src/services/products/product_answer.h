#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>
#include <QCoroAsyncGenerator>
#include <nlohmann/json.hpp>

#include "services/bulletins/scope_data.h"
#include "services/feed/feed_resource.h"

// The detail pages' product clients answer none rather than fail: a page shows its load-failed
// state, never a half-read product. Their reads run as free coroutines over a shared feed, so a
// service destroyed mid-read leaves nothing behind that the read still touches.
namespace varnek {
class CatalogFeed;
}

namespace varnek::product_answer {

// read(data) of the first resource of the stream. The feed lives as long as the read does.
template <typename Read>
auto readFirst(std::shared_ptr<CatalogFeed> feed, QCoro::AsyncGenerator<FeedResource> stream,
               Read read)
    -> QCoro::Task<std::invoke_result_t<Read&, const std::optional<nlohmann::json>&>> {
    const std::optional<nlohmann::json> data = co_await streamData(std::move(stream));
    auto answer = read(data);
    feed.reset();
    co_return answer;
}

// One warning line naming the scope and the failure.
void logFailure(const QString& scope, const std::exception& failure);
void logUnknownFailure(const QString& scope);

// The read's answer, or none with one logged line when it fails in any way.
template <typename T>
QCoro::Task<std::optional<T>> orNone(QString scope, QCoro::Task<T> read) {
    try {
        T answer = co_await std::move(read);
        co_return std::optional<T>(std::move(answer));
    } catch (const std::exception& failure) {
        logFailure(scope, failure);
    } catch (...) {
        logUnknownFailure(scope);
    }
    co_return std::nullopt;
}

}  // namespace varnek::product_answer
