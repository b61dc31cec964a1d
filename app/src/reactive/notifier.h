#pragma once

#include <QObject>

#include <exception>
#include <memory>
#include <utility>

namespace varnek {

// The signal half of every notifier: templates cannot carry signals themselves.
class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Calls onChange() on every change for as long as receiver lives. A listener that throws
    // is logged and the other listeners still run: left to unwind through the signal, the
    // exception would skip them and end the program in Qt's event loop.
    template <class F>
    QMetaObject::Connection listen(QObject* receiver, F onChange) {
        return connect(this, &NotifierBase::changed, receiver,
                       [receiver, onChange = std::move(onChange)]() mutable {
                           try {
                               onChange();
                           } catch (const std::exception& error) {
                               reportListenerFailure(receiver, error.what());
                           } catch (...) {
                               reportListenerFailure(receiver, "unknown failure");
                           }
                       });
    }

Q_SIGNALS:
    // The held value was replaced by a different object.
    void changed();

private:
    static void reportListenerFailure(const QObject* receiver, const char* failure);
};

// Holds one immutable value. Readers share it; a change replaces it as a whole
// and tells listeners once. Identity, not equality, decides: a new object with
// equal contents is still a change, so every reader rebuilds from it.
template <class T>
class Notifier : public NotifierBase {
public:
    using Value = T;

    explicit Notifier(std::shared_ptr<const T> initial, QObject* parent = nullptr)
        : NotifierBase(parent), m_state(std::move(initial)) {}

    const std::shared_ptr<const T>& state() const { return m_state; }

    void setState(std::shared_ptr<const T> next) {
        if (next == m_state) {
            return;
        }
        m_state = std::move(next);
        Q_EMIT changed();
    }

    void setState(T next) { setState(std::make_shared<const T>(std::move(next))); }

protected:
    // Replaces the value without telling anyone: for a notifier that has no
    // listeners, so that the first one finds the value already in place.
    void replaceUntold(std::shared_ptr<const T> next) { m_state = std::move(next); }

private:
    std::shared_ptr<const T> m_state;
};

}  // namespace varnek
