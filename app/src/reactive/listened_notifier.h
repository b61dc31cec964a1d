#pragma once

#include <QMetaMethod>
#include <QMetaObject>

#include <memory>

#include "reactive/notifier.h"

namespace varnek {

// A notifier that works only while someone listens: it starts with its first
// listener and stops, back at its initial value, at the next turn of the event
// loop after the last one has gone (also when a listener's receiver is
// destroyed). A listener that comes back before then keeps it running.
template <class T>
class ListenedNotifier : public Notifier<T> {
public:
    explicit ListenedNotifier(std::shared_ptr<const T> initial, QObject* parent = nullptr)
        : Notifier<T>(initial, parent), m_initial(std::move(initial)) {}

    bool isListened() const { return m_listened; }

protected:
    // Called with the first listener; may set the value with replaceUntold.
    virtual void startListening() = 0;
    // Called when the last listener has gone; the value is reset afterwards.
    virtual void stopListening() = 0;

    void connectNotify(const QMetaMethod& signal) override {
        if (signal == changedSignal() && !m_listened) {
            m_listened = true;
            startListening();
        }
    }

    void disconnectNotify(const QMetaMethod& signal) override {
        // An invalid method stands for "every signal" (disconnect all). Qt
        // still holds its connection lock here, so the check waits.
        if ((signal.isValid() && signal != changedSignal()) || !m_listened) {
            return;
        }
        QMetaObject::invokeMethod(
            this, [this] { stopUnlessListened(); }, Qt::QueuedConnection);
    }

private:
    void stopUnlessListened() {
        if (!m_listened || this->isSignalConnected(changedSignal())) {
            return;
        }
        m_listened = false;
        stopListening();
        this->replaceUntold(m_initial);
    }

    static QMetaMethod changedSignal() { return QMetaMethod::fromSignal(&NotifierBase::changed); }

    std::shared_ptr<const T> m_initial;
    bool m_listened = false;
};

}  // namespace varnek
