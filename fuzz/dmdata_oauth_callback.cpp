// The one request the loopback end of DMDATA's browser redirect takes: whatever reaches the
// port, from the browser or from any other program on the machine. A code is handed on only
// with the expected state, the page shows the outcome escaped, and a code written back into a
// target reads the same.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

#include "fuzz_promise.h"
#include "services/dmdata/auth/dmdata_callback_request.h"

namespace {

using namespace varnek;
using fuzz::promise;
namespace request = dmdata_callback_request;

const QString kExpectedState = QStringLiteral("Qk3x_state-9");

// Each '<' of the page is the template's own, none the outcome's.
void promiseEscaped(const QString& outcome) {
    static const qsizetype kTemplateTags = request::pageOf(QString()).count('<');
    promise(request::pageOf(outcome).count('<') == kTemplateTags,
            "the page shows the outcome as text");
}

void judge(const QByteArray& target) {
    const request::Verdict verdict = request::judge(target, kExpectedState);
    promiseEscaped(verdict.outcome);
    promise(!verdict.settles || target.startsWith(QByteArray(request::kPath) + '?'),
            "only the redirect path with a query settles");
    promise(!verdict.settles || !verdict.outcome.isEmpty(), "a settling answer says what happened");
    if (!verdict.code) {
        return;
    }
    promise(verdict.settles, "a code settles the wait");
    promise(!verdict.code->isEmpty(), "a code is never empty");
    promise(request::judge(target, kExpectedState + u'x').code == std::nullopt,
            "another state hands on no code");
    const QByteArray written = QByteArray(request::kPath) +
                               "?state=" + QUrl::toPercentEncoding(kExpectedState) +
                               "&code=" + QUrl::toPercentEncoding(*verdict.code);
    promise(request::judge(written, kExpectedState).code == verdict.code,
            "a code written back reads the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The server closes the connection before reading more than this.
    if (size > size_t(request::kMaxBytes)) {
        return 0;
    }
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> target = request::targetOf(received);
    promise(target.has_value() == received.contains("\r\n\r\n"),
            "a request is judged once its head has ended");
    if (target) {
        promise(!target->contains(' ') && !target->contains("\r\n"),
                "a target is one word of the request line");
        judge(*target);
    }
    // The target alone, so that the fuzzer reaches the query without finding the head's end.
    judge(received);
    return 0;
}
