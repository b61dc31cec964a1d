#pragma once

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>
#include <utility>

#include "platform/background_thread.h"

namespace varnek {

// Builds values on a worker, one at a time, and hands each finished one to
// its owner on the owner's thread, so a frame never waits for a build and
// what was drawn before stays drawn meanwhile. Asked again while a build
// runs, it builds only the latest request next. A build started before
// cancel(), or still running when this goes, hands over nothing.
template <typename T>
class LatestBuild {
public:
    using Build = std::function<T()>;

    LatestBuild(QThreadPool& pool, std::function<void(T)> onBuilt)
        : m_pool(pool), m_onBuilt(std::move(onBuilt)) {
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, [this] { finished(); });
    }
    LatestBuild(const LatestBuild&) = delete;
    LatestBuild& operator=(const LatestBuild&) = delete;

    // The build must read only values it holds: it runs on a worker.
    void request(Build build) {
        m_waiting = std::move(build);
        startWaiting();
    }
    void cancel() {
        m_waiting.reset();
        ++m_generation;
    }
    // True while a build that will be handed over runs or waits.
    bool isBusy() const { return m_waiting || (m_running && m_runningGeneration == m_generation); }

private:
    void startWaiting() {
        if (m_running || !m_waiting) {
            return;
        }
        m_running = true;
        m_runningGeneration = m_generation;
        Build build = std::move(*m_waiting);
        m_waiting.reset();
        m_watcher.setFuture(QtConcurrent::run(&m_pool, [build = std::move(build)] {
            background_thread::yieldToUiThread();
            return build();
        }));
    }
    void finished() {
        m_running = false;
        const bool current = m_runningGeneration == m_generation;
        T built = m_watcher.result();
        startWaiting();
        if (current) {
            m_onBuilt(std::move(built));
        }
    }

    QThreadPool& m_pool;
    std::function<void(T)> m_onBuilt;
    QFutureWatcher<T> m_watcher;
    std::optional<Build> m_waiting;
    bool m_running = false;
    quint64 m_generation = 0;
    quint64 m_runningGeneration = 0;
};

}  // namespace varnek
