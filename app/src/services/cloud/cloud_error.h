#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

namespace varnek {

// The one failure of the makers' API and feed: a snake_case code such as
// "network" or "rate_limited", and for refusals that say so, how long to wait.
class CloudError : public std::runtime_error {
public:
    explicit CloudError(QString code, std::optional<std::chrono::milliseconds> retryDelay = {})
        : std::runtime_error("CloudError(" + code.toStdString() + ")"),
          error(std::move(code)),
          retryAfter(retryDelay) {}

    QString error;
    std::optional<std::chrono::milliseconds> retryAfter;
};

}  // namespace varnek
