/*
 * Converts between epoch milliseconds and ISO-8601 text, with no state kept between calls.
 */
#include "core/iso_time.h"

#include <QDateTime>
#include <QTimeZone>

namespace varnek::iso_time {

QString format(qint64 epochMs) {
    // The closing Z is literal text, so the value must already be in UTC; 0 gives
    // "1970-01-01T00:00:00.000Z".
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<qint64> parse(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    // Blank or malformed text ends here as no value.
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toMSecsSinceEpoch();
}

}  // namespace varnek::iso_time
