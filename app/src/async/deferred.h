#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace varnek {

namespace deferred_resumes {
// Resumptions that settled Deferreds have posted to the event loop and that have not run yet.
inline std::atomic<int> posted{0};
}  // namespace deferred_resumes

// Runs the resumptions posted by settled Deferreds, and those they post in turn, so that the
// coroutines a teardown has ended finish before the application goes (its posted events are
// dropped unrun, and with them the coroutines waiting on them).
inline void runPostedResumes() {
    // A bound against a resumption that posts another for ever.
    constexpr int kMaxPasses = 1'000;
    for (int pass = 0; pass < kMaxPasses && deferred_resumes::posted.load() > 0 &&
                       QCoreApplication::instance() != nullptr;
         ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

// One outcome that any number of coroutines can wait for: a value or an error,
// set once. Waiters resume from the event loop, never from inside the call that
// settles it, so a settle inside a protocol callback cannot re-enter the caller.
// Held by shared_ptr: whoever may still wait keeps it alive, so an owner that
// goes away only has to settle it.
template <typename T>
class Deferred : public std::enable_shared_from_this<Deferred<T>> {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

public:
    static std::shared_ptr<Deferred> create() { return std::shared_ptr<Deferred>(new Deferred); }

    bool isSettled() const { return m_value.has_value() || m_error != nullptr; }
    bool hasFailed() const { return m_error != nullptr; }

    // The first settle wins; later ones are ignored and answer false.
    template <typename U = T>
    requires(!std::is_void_v<U>) bool resolve(U value) {
        if (isSettled()) {
            return false;
        }
        m_value.emplace(std::move(value));
        wakeAll();
        return true;
    }
    template <typename U = T>
    requires std::is_void_v<U>
    bool resolve() {
        if (isSettled()) {
            return false;
        }
        m_value.emplace(true);
        wakeAll();
        return true;
    }
    bool fail(std::exception_ptr error) {
        if (isSettled()) {
            return false;
        }
        m_error = std::move(error);
        wakeAll();
        return true;
    }

    // Waits for the outcome: a copy of the value, or the error rethrown.
    QCoro::Task<T> wait() { return settled(Handover::Copy); }
    // Waits for the outcome and moves the value out, for a Deferred that a single coroutine
    // waits on and whose value is too large to copy: a wait after it finds a moved-from value.
    QCoro::Task<T> take() requires(!std::is_void_v<T>) { return settled(Handover::Move); }

private:
    enum class Handover { Copy, Move };

    Deferred() = default;

    QCoro::Task<T> settled(Handover handover) {
        // Keeps this alive while suspended even if every owner lets go.
        const std::shared_ptr<Deferred> self = this->shared_from_this();
        Awaiter settling{self.get()};
        co_await settling;
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if constexpr (!std::is_void_v<T>) {
            // QCoro's co_return moves from whatever it is given: waiters that share the value
            // are each handed a copy.
            if (handover == Handover::Move) {
                co_return std::move(*m_value);
            }
            T copy = *m_value;
            co_return copy;
        }
    }

    struct Awaiter {
        Deferred* deferred;
        bool await_ready() const noexcept { return deferred->isSettled(); }
        void await_suspend(std::coroutine_handle<> waiter) {
            deferred->m_waiters.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };

    void wakeAll() {
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
            // Counted until the posted call has run or been dropped.
            ++deferred_resumes::posted;
            const std::shared_ptr<void> counted(nullptr, [](void*) { --deferred_resumes::posted; });
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter, counted] { waiter.resume(); },
                Qt::QueuedConnection);
        }
    }

    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace varnek
