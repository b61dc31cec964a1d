// The body of the makers' time answer, within the cap it is read to. A time it accepts is a
// date's whole millisecond, and the answer written back with it gives the same time.

#include <QByteArray>

#include <algorithm>
#include <optional>

#include "fuzz_promise.h"
#include "services/ntp/ntp_time_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace answer = varnek::ntp_time_answer;
    using varnek::fuzz::promise;
    const QByteArray body(reinterpret_cast<const char*>(data),
                          qsizetype(std::min<size_t>(size, answer::kMaxBodyBytes)));
    const std::optional<qint64> millis = answer::serverMillis(body);
    if (!millis) {
        return 0;
    }
    promise(*millis >= 0 && *millis <= answer::kMaxUnixMillis, "a server time is a date");
    promise(answer::serverMillis("{\"unixMillis\":" + QByteArray::number(*millis) + "}") == millis,
            "a server time written back reads the same");
    return 0;
}
