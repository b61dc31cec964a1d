#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"

namespace varnek::testing {

// A point where the code under test waits until the test lets it on, so a test can act while a
// coroutine is certainly suspended there: every pass() counts an arrival, and the arrival the
// test chose waits until open(). Held by shared_ptr, since the waits may outlive the test's
// own objects.
class AwaitGate {
public:
    // The arrival (1 for the first) that waits; none waits until this is called.
    void holdArrival(int arrival) { m_held = arrival; }

    QCoro::Task<void> pass() {
        ++m_arrivals;
        if (m_arrivals != m_held) {
            co_return;
        }
        const std::shared_ptr<Deferred<void>> opened = m_opened;
        co_await opened->wait();
    }

    int arrivals() const { return m_arrivals; }
    // Whether the held arrival came and waits.
    bool holding() const { return m_held > 0 && m_arrivals >= m_held && !m_opened->isSettled(); }
    void open() { m_opened->resolve(); }

private:
    int m_held = 0;
    int m_arrivals = 0;
    std::shared_ptr<Deferred<void>> m_opened = Deferred<void>::create();
};

}  // namespace varnek::testing
