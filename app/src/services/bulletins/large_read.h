#pragma once

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "async/worker_outcome.h"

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

// read(data) on a worker: the records, or the read's failure rethrown by take(). A plain
// function, not a coroutine: the data is never a coroutine parameter.
template <typename Read>
auto onWorker(std::optional<nlohmann::json> data, Read read) {
    return worker::run([data = std::move(data), read = std::move(read)] { return read(data); });
}

}  // namespace varnek::large_read
