#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

namespace varnek {

// Decodes JSON without stalling the UI thread: small inputs at once, large ones
// on background workers, at most two at a time, started in submission order.
// Malformed input, or input nested deeper than json_depth allows, fails with
// FormatError: thrown by the call itself for a small input, by the answered task
// for a large one.
class BalancedJson {
public:
    // Inputs of this many units (characters of a text, bytes of a compressed
    // input) and more go to a worker.
    static constexpr qsizetype kInlineLimit = 131072;
    static constexpr int kMaxWorkers = 2;

    static QCoro::Task<nlohmann::json> decodeText(const QString& text);
    // Takes gzip-compressed, UTF-8 encoded JSON; refuses more than
    // gzip_stream::kMaxInflatedBytes of inflated text.
    static QCoro::Task<nlohmann::json> decodeGzipJson(const QByteArray& bytes);

    // Workers running now and jobs waiting for one, for status and tests.
    static int runningWorkers();
    static int waitingJobs();
};

}  // namespace varnek
