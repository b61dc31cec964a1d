#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek::http_date {

// Reads an HTTP date in any of the three forms HTTP allows (IMF-fixdate
// "Sun, 06 Nov 1994 08:49:37 GMT", the obsolete RFC 850 and asctime forms) as
// milliseconds since the epoch; nothing for any other text or an impossible date.
std::optional<qint64> parse(const QString& text);

}  // namespace varnek::http_date
