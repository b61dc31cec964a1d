#pragma once

#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "reactive/notifier.h"

namespace varnek {

class ProviderScope;

// A key naming one notifier of a scope and how to make it. Providers are
// defined once, at namespace scope, and compared by address.
template <class N>
struct Provider {
    std::function<std::unique_ptr<N>(ProviderScope&)> create;
};

// Owns the application's notifiers, made on first read and kept until the scope
// goes. Created by the module's start-up and handed down; no hidden globals.
class ProviderScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProviderScope() override;

    template <class N>
    N& read(const Provider<N>& provider) {
        auto found = m_notifiers.find(&provider);
        if (found == m_notifiers.end()) {
            std::unique_ptr<N> made = make(provider);
            N* raw = made.get();
            m_notifiers.emplace(&provider, std::move(made));
            m_order.push_back(&provider);
            return *raw;
        }
        return static_cast<N&>(*found->second);
    }

    // Makes provider another way in this scope: tests put in fakes, and the
    // start-up puts in services whose classes belong to later modules. Takes
    // effect only for a provider not read yet.
    template <class N>
    void overrideWith(
        const Provider<N>& provider,
        std::type_identity_t<std::function<std::unique_ptr<N>(ProviderScope&)>> create) {
        Q_ASSERT(!m_notifiers.contains(&provider));
        m_overrides.insert_or_assign(&provider, Provider<N>{std::move(create)});
    }

    // The notifier's current value.
    template <class N>
    auto watch(const Provider<N>& provider) {
        return read(provider).state();
    }

    // Calls onChange(value) whenever the provider's value is replaced, for as
    // long as receiver lives. A listener that throws is logged; the others still run.
    template <class N, class F>
    QMetaObject::Connection listen(const Provider<N>& provider, QObject* receiver, F onChange) {
        N& notifier = read(provider);
        return notifier.listen(
            receiver, [&notifier, onChange = std::move(onChange)] { onChange(notifier.state()); });
    }

    // Calls onChange(selected) only when selector(value) compares different from
    // the previous selection: a derived listener that ignores unrelated changes.
    template <class N, class Selector, class F>
    QMetaObject::Connection listenSelect(const Provider<N>& provider, QObject* receiver,
                                         Selector selector, F onChange) {
        N& notifier = read(provider);
        using Selected = std::decay_t<decltype(selector(*notifier.state()))>;
        auto last = std::make_shared<Selected>(selector(*notifier.state()));
        return notifier.listen(receiver, [&notifier, selector = std::move(selector),
                                          onChange = std::move(onChange), last] {
            Selected next = selector(*notifier.state());
            if (next == *last) {
                return;
            }
            *last = std::move(next);
            onChange(*last);
        });
    }

private:
    template <class N>
    std::unique_ptr<N> make(const Provider<N>& provider) {
        auto overridden = m_overrides.find(&provider);
        if (overridden == m_overrides.end()) {
            return provider.create(*this);
        }
        return std::any_cast<const Provider<N>&>(overridden->second).create(*this);
    }

    std::unordered_map<const void*, std::any> m_overrides;
    std::unordered_map<const void*, std::unique_ptr<QObject>> m_notifiers;
    std::vector<const void*> m_order;
};

}  // namespace varnek
