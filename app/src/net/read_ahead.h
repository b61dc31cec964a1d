#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include <qcoro/qcoroasyncgenerator.h>

namespace varnek {

// Reads a pulled stream one item ahead of its consumer, so that the consumer can wait for the
// next item and for other work at the same time (a coroutine awaits one thing at a time). An
// item is read only when fetch asks for it, and is held until taken. When it comes, or the
// stream ends, the coroutine left in the waiter slot (if any) is taken out and resumed.
// Destroying the reader drops a read under way; it must go before the stream and the slot.
template <typename T>
class ReadAhead {
public:
    ReadAhead(QCoro::AsyncGenerator<T>& stream, std::coroutine_handle<>& waiter)
        : m_state{waiter}, m_loop(read(stream, m_state).handle) {}
    ~ReadAhead() { m_loop.destroy(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading the next item unless one is being read or held, or the stream has
    // ended. An item already there arrives before this returns.
    void fetch() {
        if (!m_state.reading && !m_state.item && !m_state.ended) {
            m_state.reading = true;
            m_loop.resume();
        }
    }

    bool hasItem() const { return m_state.item.has_value(); }
    const T& peek() const { return *m_state.item; }
    T take() {
        T item = std::move(*m_state.item);
        m_state.item.reset();
        return item;
    }

    // Whether the stream has ended, normally or by failure; rethrowFailure tells which.
    bool ended() const { return m_state.ended; }
    void rethrowFailure() const {
        if (m_state.failure) {
            std::rethrow_exception(m_state.failure);
        }
    }

private:
    struct State {
        std::coroutine_handle<>& waiter;
        std::optional<T> item{};
        std::exception_ptr failure{};
        bool reading = false;
        bool ended = false;
    };

    // Suspends the reading loop and hands control to the waiting coroutine, if one waits.
    struct Arrived {
        State& state;
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<>) const noexcept {
            state.reading = false;
            const std::coroutine_handle<> waiter = std::exchange(state.waiter, {});
            return waiter ? waiter : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    // A coroutine that starts suspended and is freed only by its owner.
    struct Loop {
        struct promise_type {
            Loop get_return_object() noexcept {
                return Loop{std::coroutine_handle<promise_type>::from_promise(*this)};
            }
            std::suspend_always initial_suspend() const noexcept { return {}; }
            std::suspend_always final_suspend() const noexcept { return {}; }
            void return_void() const noexcept {}
            // The loop catches what the stream throws; anything else is a bug.
            void unhandled_exception() const noexcept { std::terminate(); }
        };
        std::coroutine_handle<promise_type> handle;
    };

    static Loop read(QCoro::AsyncGenerator<T>& stream, State& state) {
        try {
            auto first = stream.begin();
            auto item = co_await first;
            while (item != stream.end()) {
                state.item.emplace(std::move(*item));
                Arrived arrived{state};
                co_await arrived;
                auto next = ++item;
                co_await next;
            }
        } catch (...) {
            state.failure = std::current_exception();
        }
        state.ended = true;
        Arrived atEnd{state};
        co_await atEnd;
    }

    State m_state;
    std::coroutine_handle<> m_loop;
};

}  // namespace varnek
