/*
 * Turns a finished HTTP answer into a JSON object or a CloudError. decode sorts by status: a 2xx
 * must yield an object, a 429 is settled without parsing the body, and other answers are searched
 * for an error code. The 429 and named-error paths ask retryAfter for the wait. The current time
 * is passed in, so nothing here reads a clock or keeps state between calls.
 */
#include "services/cloud/cloud_answer.h"

#include <QStringDecoder>

#include <algorithm>

#include "io/json/json_depth.h"
#include "net/http_date.h"
#include "services/cloud/cloud_error.h"

namespace varnek::cloud_answer {

namespace {

// The decoder converts only when its result becomes a QString, so the otherwise unused text must
// stay or hasError() would have nothing to report. Stateless makes a sequence cut off at the end
// count as an error instead of being kept for a next call.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// A decimal integer with an optional sign; saturates instead of overflowing.
std::optional<qint64> decimalSeconds(const QString& text) {
    static constexpr qint64 kSaturation = 1'000'000'000'000;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(text).mid(text.startsWith(QLatin1Char('-')) ||
                                                     text.startsWith(QLatin1Char('+')));
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        // Capping at each step keeps the next product near 10^13, far inside qint64, however many
        // digits follow.
        value = std::min(kSaturation, value * 10 + (c.unicode() - '0'));
    }
    return negative ? -value : value;
}

}  // namespace

nlohmann::json decode(int status, const QByteArray& body,
                      const std::optional<QString>& retryAfterHeader, qint64 nowMs) {
    const bool shallow = json_depth::within(std::string_view(body.constData(), body.size()));
    if (status >= 200 && status <= 299) {
        if (!shallow || !isUtf8(body)) {
            throw CloudError(QStringLiteral("network"));
        }
        nlohmann::json answer =
            nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        // With exceptions off, a failed parse gives a discarded value, which is not an object and
        // so ends here too.
        if (!answer.is_object()) {
            throw CloudError(QStringLiteral("network"));
        }
        return answer;
    }
    if (status == 429) {
        throw CloudError(QStringLiteral("rate_limited"), retryAfter(retryAfterHeader, nowMs));
    }
    // A body nested too deep is not parsed; the null value in its place falls through to
    // "network".
    const nlohmann::json refusal =
        shallow ? nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr,
                                        false)
                : nlohmann::json();
    if (refusal.is_object()) {
        const auto code = refusal.find("error");
        if (code != refusal.end() && code->is_string()) {
            throw CloudError(QString::fromStdString(code->get<std::string>()),
                             retryAfter(retryAfterHeader, nowMs));
        }
    }
    throw CloudError(QStringLiteral("network"));
}

std::optional<std::chrono::milliseconds> retryAfter(const std::optional<QString>& header,
                                                    qint64 nowMs) {
    using std::chrono::milliseconds;
    if (!header) {
        return std::nullopt;
    }
    const QString text = header->trimmed();
    const qint64 maxMs = std::chrono::duration_cast<milliseconds>(kMaxRetryAfter).count();
    if (const std::optional<qint64> seconds = decimalSeconds(text)) {
        // "120" gives 120,000 ms, "-5" gives 0, and "999999" is cut to 86,400 s before the change
        // to milliseconds.
        return milliseconds(std::clamp<qint64>(*seconds, 0, maxMs / 1000) * 1000);
    }
    if (const std::optional<qint64> instant = http_date::parse(text)) {
        // A date 90 s after nowMs gives 90,000 ms; one already past gives 0.
        return milliseconds(std::clamp<qint64>(*instant - nowMs, 0, maxMs));
    }
    return std::nullopt;
}

}  // namespace varnek::cloud_answer
