#include "map/kit/render/unsplit_fills.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace varnek::unsplit_fills {

void paint(const std::function<void()>& painting) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    if (pool.contains(QThread::currentThread())) {
        painting();
        return;
    }
    // Shared with the task: it may still be inside release() when this thread wakes and returns.
    const auto done = std::make_shared<QSemaphore>();
    const auto task = [&painting, done] {
        painting();
        done->release();
    };
    // The thread that painted the last frame goes back to the pool a moment
    // after it let this one go; on one core it gets there only once this
    // thread yields: one yield was enough in every frame measured there.
    constexpr int kTries = 4;
    for (int attempt = 1; !pool.tryStart(task); ++attempt) {
        if (attempt == kTries) {
            painting();
            return;
        }
        QThread::yieldCurrentThread();
    }
    done->acquire();
}

}  // namespace varnek::unsplit_fills
