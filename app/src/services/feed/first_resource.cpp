#include "services/feed/first_resource.h"

#include <utility>

#include "io/format_error.h"

namespace varnek {

QCoro::Task<FeedResource> firstResource(QCoro::AsyncGenerator<FeedResource> stream) {
    // A parameter lives as long as the task; a local ends the stream at co_return.
    QCoro::AsyncGenerator<FeedResource> source = std::move(stream);
    auto first = co_await source.begin();
    if (first == source.end()) {
        throw FormatError("No element");
    }
    FeedResource resource = std::move(*first);
    co_return resource;
}

}  // namespace varnek
