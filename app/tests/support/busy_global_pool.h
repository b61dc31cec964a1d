#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace varnek::testing {

// Keeps every thread of the global pool busy until released (at the latest when destroyed), so
// work queued meanwhile is certainly still waiting: a test of what happens while a worker runs
// never depends on how fast the worker is.
class BusyGlobalPool {
public:
    BusyGlobalPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_threads);
    }
    ~BusyGlobalPool() { release(); }
    BusyGlobalPool(const BusyGlobalPool&) = delete;
    BusyGlobalPool& operator=(const BusyGlobalPool&) = delete;

    void release() {
        if (!m_released) {
            m_released = true;
            m_release.release(m_threads);
        }
    }

private:
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_release;
    bool m_released = false;
};

}  // namespace varnek::testing
