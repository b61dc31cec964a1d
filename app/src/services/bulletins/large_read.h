#pragma once

#include <QFuture>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

// Reading a resource into records takes about 2 µs per station or site line: a busy day's
// thousands of lines would hold the UI loop for more than 8 ms, so such reads run on a worker.
// The readers are pure: the data moves to the worker and the records come back.
namespace varnek::large_read {

// Lines above which a read leaves the UI loop.
inline constexpr qsizetype kWorkerLines = 2000;

// The lines of a resource: the items of the member `key` of every element of a list, or of
// every object in the member `list` of an object.
qsizetype nestedLines(const std::optional<nlohmann::json>& data, const char* key,
                      const char* list = nullptr);

// What a worker's read gave: the records, or its failure rethrown by take().
template <typename Result>
struct WorkerRead {
    std::optional<Result> result;
    std::exception_ptr failure;

    Result take() {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return std::move(*result);
    }
};

// read(data) on a worker. A plain function, not a coroutine: the data is never a coroutine
// parameter.
template <typename Read>
auto onWorker(std::optional<nlohmann::json> data, Read read) {
    using Result = decltype(read(data));
    return QtConcurrent::run([data = std::move(data), read = std::move(read)] {
        try {
            return WorkerRead<Result>{read(data), nullptr};
        } catch (...) {
            return WorkerRead<Result>{std::nullopt, std::current_exception()};
        }
    });
}

}  // namespace varnek::large_read
