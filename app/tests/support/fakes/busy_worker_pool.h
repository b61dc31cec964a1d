#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

#include "async/worker_pool.h"

namespace varnek::testing {

// Keeps every thread of a pool (our workers' unless told) busy until released (at the latest
// when destroyed), so work queued meanwhile is certainly still waiting: a test of what happens
// while a worker runs never depends on how fast the worker is.
class BusyWorkerPool {
public:
    explicit BusyWorkerPool(QThreadPool& pool = worker::pool())
        : m_threads(pool.maxThreadCount()), m_gate(std::make_shared<Gate>()) {
        for (int i = 0; i < m_threads; ++i) {
            // Each worker keeps the gate alive: one woken by release() may still be inside the
            // semaphore when this object is gone and another one is built at the same address.
            pool.start([gate = m_gate] {
                gate->started.release();
                gate->open.acquire();
            });
        }
        m_gate->started.acquire(m_threads);
    }
    ~BusyWorkerPool() { release(); }
    BusyWorkerPool(const BusyWorkerPool&) = delete;
    BusyWorkerPool& operator=(const BusyWorkerPool&) = delete;

    void release() {
        if (!m_released) {
            m_released = true;
            m_gate->open.release(m_threads);
        }
    }

private:
    struct Gate {
        QSemaphore started;
        QSemaphore open;
    };

    const int m_threads;
    std::shared_ptr<Gate> m_gate;
    bool m_released = false;
};

}  // namespace varnek::testing
