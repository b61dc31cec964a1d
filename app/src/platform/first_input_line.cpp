#include "platform/first_input_line.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringDecoder>

#include <memory>
#include <mutex>
#include <thread>

#include "async/deferred.h"
#include "async/timed_wait.h"

namespace varnek {

namespace {

using LineResult = Deferred<std::optional<QString>>;

// What the reading thread and the waiting coroutine share.
struct LineHandover {
    std::mutex mutex;
    bool abandoned = false;  // the waiting side gave up; the reader must not post
    std::shared_ptr<LineResult> result = LineResult::create();
};

// The bytes of the first line; none when the input ends empty or the line is too long.
std::optional<QByteArray> readLineBytes(std::FILE* input, qsizetype maxBytes) {
    QByteArray line;
    for (;;) {
        const int c = std::fgetc(input);
        if (c == EOF) {
            return line.isEmpty() ? std::nullopt : std::optional(line);
        }
        if (c == '\n' || c == '\r') {
            return line;
        }
        if (line.size() >= maxBytes) {
            return std::nullopt;
        }
        line.append(static_cast<char>(c));
    }
}

std::optional<QString> decodeUtf8(const std::optional<QByteArray>& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    // A byte order mark stays in the text, so that it is no part of a well-formed line.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

QCoro::Task<std::optional<QString>> readFirstInputLine(std::FILE* input, Clock& clock,
                                                       qint64 limitMs, qsizetype maxBytes) {
    auto handover = std::make_shared<LineHandover>();
    std::thread([handover, input, maxBytes] {
        std::optional<QByteArray> bytes = readLineBytes(input, maxBytes);
        const std::lock_guard lock(handover->mutex);
        if (handover->abandoned) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handover, bytes = std::move(bytes)] { handover->result->resolve(decodeUtf8(bytes)); },
            Qt::QueuedConnection);
    }).detach();

    co_return co_await waitAtMost(clock, handover->result, limitMs, [handover] {
        const std::lock_guard lock(handover->mutex);
        handover->abandoned = true;
        handover->result->resolve(std::nullopt);
    });
}

}  // namespace varnek
