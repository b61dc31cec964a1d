#include "io/balanced_json.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <variant>

#include <qcoro/qcorofuture.h>

#include "io/format_error.h"
#include "io/gzip_stream.h"

namespace varnek {

namespace {

using Json = nlohmann::json;
using Input = std::variant<QString, QByteArray>;  // a JSON text, or gzip-compressed JSON

// A worker's answer; errors travel as text because exceptions do not cross threads.
struct Outcome {
    Json value;
    std::optional<QString> error;
};

struct Job {
    Input input;
    std::shared_ptr<QPromise<Outcome>> promise;
};

// Process-wide, touched only on the UI thread.
struct Scheduler {
    QObject context;  // lives on the UI thread: worker results are handed back there
    std::deque<Job> queue;
    int running = 0;
};

Scheduler& scheduler() {
    static Scheduler instance;
    return instance;
}

// nlohmann's reader rejects malformed UTF-8 (overlong forms, surrogates, stray
// continuation bytes), so strict UTF-8 comes with the JSON decode.
Json decodeUtf8Json(const QByteArray& utf8) {
    try {
        return Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::exception& error) {  // a number beyond a double is out_of_range
        throw FormatError(error.what());
    }
}

Json decodeGzip(const QByteArray& bytes) {
    return decodeUtf8Json(gzip_stream::decompress(bytes));
}

Json decodeInput(const Input& input) {
    if (const auto* text = std::get_if<QString>(&input)) {
        return decodeUtf8Json(text->toUtf8());
    }
    return decodeGzip(std::get<QByteArray>(input));
}

// Runs on a worker thread.
Outcome decodeOnWorker(const Input& input) {
    Outcome outcome;
    try {
        outcome.value = decodeInput(input);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    return outcome;
}

void drain() {
    Scheduler& state = scheduler();
    while (state.running < BalancedJson::kMaxWorkers && !state.queue.empty()) {
        Job job = std::move(state.queue.front());
        state.queue.pop_front();
        ++state.running;
        // The answer is always posted to the UI loop, even when the worker is done
        // before the continuation is attached (then Qt would call it at once, inside
        // this loop): the counts change only between two turns of the UI loop.
        QtConcurrent::run(&decodeOnWorker, std::move(job.input))
            .then([promise = job.promise](const Outcome& outcome) {
                QMetaObject::invokeMethod(
                    &scheduler().context,
                    [promise, outcome] {
                        promise->addResult(outcome);
                        promise->finish();
                        // A failed job frees its slot like any other, so the queue never stalls.
                        --scheduler().running;
                        drain();
                    },
                    Qt::QueuedConnection);
            });
    }
}

QCoro::Task<Json> awaitOutcome(QFuture<Outcome> future) {
    Outcome outcome = co_await future;
    if (outcome.error) {
        throw FormatError(*outcome.error);
    }
    co_return std::move(outcome.value);
}

QCoro::Task<Json> submit(Input input) {
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    scheduler().queue.push_back(Job{std::move(input), std::move(promise)});
    drain();
    return awaitOutcome(std::move(future));
}

QCoro::Task<Json> completed(Json value) {
    co_return value;
}

}  // namespace

QCoro::Task<Json> BalancedJson::decodeText(const QString& text) {
    if (text.size() >= kInlineLimit) {
        return submit(text);
    }
    return completed(decodeUtf8Json(text.toUtf8()));
}

QCoro::Task<Json> BalancedJson::decodeGzipJson(const QByteArray& bytes) {
    if (bytes.size() >= kInlineLimit) {
        return submit(bytes);
    }
    return completed(decodeGzip(bytes));
}

int BalancedJson::runningWorkers() {
    return scheduler().running;
}

int BalancedJson::waitingJobs() {
    return int(scheduler().queue.size());
}

}  // namespace varnek
