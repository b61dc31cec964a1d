#include "io/json/balanced_json.h"

#include <QObject>

#include <deque>
#include <variant>

#include "async/deferred.h"
#include "async/worker_outcome.h"
#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "io/json/json_depth.h"

namespace varnek {

namespace {

using Json = nlohmann::json;
using Input = std::variant<QString, QByteArray>;  // a JSON text, or gzip-compressed JSON

// The answer is a Deferred, not a QPromise: an application that ends with a worker's answer
// still queued drops it unrun, and an unfinished QPromise dropped there posts its
// cancellation to the queue that is locked for dropping, so the program never ends.
using Answer = Deferred<worker::Outcome<Json>>;

struct Job {
    Input input;
    std::shared_ptr<Answer> answer;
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
    if (!json_depth::within(std::string_view(utf8.constData(), std::size_t(utf8.size())))) {
        throw FormatError("JSON nests too deeply");
    }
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

void drain() {
    Scheduler& state = scheduler();
    while (state.running < BalancedJson::kMaxWorkers && !state.queue.empty()) {
        Job job = std::move(state.queue.front());
        state.queue.pop_front();
        ++state.running;
        // The answer comes in a later turn of the UI loop, even when the worker is done before
        // it is asked for: the counts change only between two turns.
        QFuture<worker::Outcome<Json>> decoding =
            worker::run([input = std::move(job.input)] { return decodeInput(input); });
        worker::deliver(std::move(decoding), &state.context,
                        [answer = job.answer](worker::Outcome<Json> outcome) {
                            answer->resolve(std::move(outcome));
                            // A failed job frees its slot too, so the queue never stalls.
                            --scheduler().running;
                            drain();
                        });
    }
}

// The only waiter of its answer, so it takes the document rather than copying it.
QCoro::Task<Json> awaitOutcome(std::shared_ptr<Answer> answer) {
    QCoro::Task<worker::Outcome<Json>> answered = answer->take();
    worker::Outcome<Json> outcome = co_await answered;
    co_return outcome.take();
}

QCoro::Task<Json> submit(Input input) {
    auto answer = Answer::create();
    scheduler().queue.push_back(Job{std::move(input), answer});
    drain();
    return awaitOutcome(std::move(answer));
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
