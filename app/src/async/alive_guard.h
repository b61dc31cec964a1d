#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace varnek {

// What an object that is neither a QObject nor held by shared_ptr holds, so that the guards of
// its coroutines see its end. A copy or a move is another object, with a life of its own.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

private:
    friend class AliveGuard;
    std::shared_ptr<const bool> m_token = std::make_shared<const bool>(true);
};

// Tells a coroutine that runs on behalf of an object whether that object is still there.
// Nothing cancels a suspended QCoro::Task, and a generator's consumer may keep it after the
// object that made it is gone: whatever the coroutine awaits can resume it later, in an object
// that no longer exists. So the coroutine takes a guard before its first co_await, while the
// object surely lives, asks it after every resume before it touches anything of the object,
// and ends when the answer is no:
//
//     const AliveGuard alive(this);
//     const Answer answer = co_await m_api.request(...);
//     if (!alive) {
//         co_return;
//     }
//
// A QObject is watched through QPointer, which lets go once ~QObject runs; an object held by
// shared_ptr (std::enable_shared_from_this) through a weak reference; any other through the
// Lifetime it holds. A lambda that captures this and awaits takes one the same way.
class AliveGuard {
public:
    template <typename Owner>
    explicit AliveGuard(const Owner* owner) {
        if constexpr (std::is_base_of_v<QObject, Owner>) {
            m_object = owner;
        } else {
            static_assert(
                requires { owner->weak_from_this(); },
                "a plain object hands its Lifetime to the guard");
            m_shared = owner->weak_from_this();
        }
    }
    explicit AliveGuard(const Lifetime& lifetime) : m_shared(lifetime.m_token) {}

    // True while the object lives.
    explicit operator bool() const { return m_object ? true : !m_shared.expired(); }

private:
    QPointer<const QObject> m_object;
    std::weak_ptr<const void> m_shared;
};

// What a coroutine that owes its caller a value throws when the object it ran for went
// meanwhile: the work ended unfinished, and nobody is left to be told why.
class ObjectGone : public std::runtime_error {
public:
    ObjectGone() : std::runtime_error("The object the work ran for is gone") {}
};

}  // namespace varnek
