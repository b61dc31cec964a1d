#pragma once

#include <QString>

#include <optional>

namespace varnek {

// The value of an asynchronous provider: loading, a value, or the error of
// the last attempt.
template <class T>
struct AsyncValue {
    std::optional<T> value{};
    std::optional<QString> error{};

    bool isLoading() const { return !value && !error; }
    // What readers use while there is no value.
    T valueOr(T fallback) const { return value.value_or(fallback); }
};

}  // namespace varnek
