#include "async/worker_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace varnek::worker {
namespace {

void finishWork();

struct Workers {
    Workers() {
        // Two at least: on one core a long load must not hold every short decode behind it.
        threads.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        keepThreads(threads);
        qAddPostRoutine(&finishWork);
    }
    QThreadPool threads;
};

Q_GLOBAL_STATIC(Workers, workers)

void finishWork() {
    if (!workers.isDestroyed()) {
        workers->threads.waitForDone();
    }
}

}  // namespace

QThreadPool& pool() {
    return workers->threads;
}

void keepThreads(QThreadPool& threads) {
    threads.setExpiryTimeout(-1);
}

}  // namespace varnek::worker
