/*
 * Judges a tile answer by its headers and first bytes: whether it is an image, whether it may be
 * kept, and when it goes stale. The functions keep no state between calls apart from one compiled
 * pattern. Headers are looked up by exact name, so a map with names in mixed case would seem to
 * lack them.
 */
#include "map/tiles/tile_response_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

#include "net/http_date.h"

namespace varnek::tile_response_rules {

namespace {

constexpr qint64 kMaxLifetimeSeconds = 2'592'000;  // 30 days
constexpr qint64 kStreetLifetimeSeconds = 604'800;
constexpr qint64 kWeatherLifetimeSeconds = 86'400;

// A missing header reads as empty text, which holds no directive, no max-age and no age, so the
// callers need no check of their own.
QString headerText(const std::map<QString, QString>& headers, const QString& name) {
    const auto found = headers.find(name);
    return found == headers.end() ? QString() : found->second;
}

// max-age in seconds; a number too long for 64 bits counts as longer than any clamp.
std::optional<qint64> maxAgeSeconds(const QString& cacheControl) {
    // Digits must follow the equals sign directly: a quoted or negative value does not match, and
    // expiry then goes on to the Expires header.
    static const QRegularExpression pattern(QStringLiteral("\\bmax-age=([0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(cacheControl);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 seconds = match.captured(1).toLongLong(&ok);
    return ok ? seconds : std::numeric_limits<qint64>::max();
}

// As a regular expression's word boundary sees it: ASCII letters, digits and '_'.
bool isWordCharacter(QChar c) {
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
}

// A missing or unreadable Age counts as 0. A negative one is passed on as it is, and expiry has to
// cope with it.
qint64 ageSeconds(const std::map<QString, QString>& headers) {
    bool ok = false;
    const qint64 age = headerText(headers, QStringLiteral("age")).trimmed().toLongLong(&ok);
    return ok ? age : 0;
}

}  // namespace

bool isImage(const QByteArray& bytes) {
    // The WEBP test below reads bytes 8 to 11, so shorter input is turned away before any index is
    // used.
    if (bytes.size() < 12) {
        return false;
    }
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    const bool png = byte(0) == 0x89 && byte(1) == 0x50 && byte(2) == 0x4E;
    const bool jpeg = byte(0) == 0xFF && byte(1) == 0xD8;
    // WEBP is a RIFF container: bytes 4 to 7 hold a length, which is not looked at, and the format
    // name follows it.
    const bool webp = bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return png || jpeg || webp;
}

// A scan rather than a pattern made for the directive: compiling one was most
// of the time spent reading a tile answer, three of them per answer.
bool hasDirective(const QString& cacheControl, const QString& directive) {
    // Empty text is found at every position and would pass as a whole word in an empty header.
    if (directive.isEmpty()) {
        return false;
    }
    // A hit inside a longer word does not end the search. In "x_no-store, no-store" the hit at 2
    // follows an underscore and is passed over; the one at 12 counts.
    for (qsizetype at = cacheControl.indexOf(directive, 0, Qt::CaseInsensitive); at >= 0;
         at = cacheControl.indexOf(directive, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + directive.size();
        const bool wordStarts = at == 0 || !isWordCharacter(cacheControl[at - 1]);
        const bool wordEnds = end == cacheControl.size() || !isWordCharacter(cacheControl[end]);
        if (wordStarts && wordEnds) {
            return true;
        }
    }
    return false;
}

bool forbidsStoring(const std::map<QString, QString>& headers) {
    const QString cacheControl = headerText(headers, QStringLiteral("cache-control"));
    return hasDirective(cacheControl, QStringLiteral("no-store")) ||
           hasDirective(cacheControl, QStringLiteral("private"));
}

qint64 expiry(const std::map<QString, QString>& headers, qint64 nowMs, bool streetTile) {
    const QString cacheControl = headerText(headers, QStringLiteral("cache-control"));
    // Tested before max-age, so "no-cache, max-age=600" still gives a tile that is stale from the
    // start.
    if (hasDirective(cacheControl, QStringLiteral("no-cache"))) {
        return nowMs;
    }
    if (const std::optional<qint64> maxAge = maxAgeSeconds(cacheControl)) {
        const qint64 age = ageSeconds(headers);
        // Saturating: a huge max-age minus a negative age must not wrap.
        const qint64 fresh = age < 0 && *maxAge > std::numeric_limits<qint64>::max() + age
                                 ? kMaxLifetimeSeconds
                                 : std::clamp(*maxAge - age, qint64(0), kMaxLifetimeSeconds);
        // With max-age=600 and an Age of 100, 500 seconds are left and the result is nowMs +
        // 500,000; an Age of 700 is clamped to 0. The cap also keeps the multiplication by 1000
        // from overflowing.
        return nowMs + fresh * 1000;
    }
    if (const auto found = headers.find(QStringLiteral("expires")); found != headers.end()) {
        // The parsed date is returned as it stands and may lie in the past. A date that does not
        // parse falls through to the default lifetime.
        if (const std::optional<qint64> instant = http_date::parse(found->second)) {
            return *instant;
        }
    }
    return nowMs + (streetTile ? kStreetLifetimeSeconds : kWeatherLifetimeSeconds) * 1000;
}

}  // namespace varnek::tile_response_rules
