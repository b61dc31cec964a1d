// The headers of a tile server's answer, which decide whether and how long the tile is kept on
// disk. The first byte says whether the tile is a street tile; the rest holds one header a line,
// "name:value" (names in lower case, as the client hands them over). Unless Expires names a
// date, a tile lives from now to a month at most; "no-cache" makes it stale at once, and
// "no-store" or "private" keeps it off the disk.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include "fuzz_promise.h"
#include "map/tiles/tile_response_rules.h"
#include "net/http_date.h"

namespace {

using namespace varnek;
using fuzz::promise;

// 2024-04-17T14:15:00Z: dates around it and far from it both occur in the corpus.
constexpr qint64 kNowMs = 1'713'363'300'000;
constexpr qint64 kMonthMs = 2'592'000'000;

std::map<QString, QString> headersOf(const QString& text) {
    std::map<QString, QString> headers;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0) {
            headers.insert_or_assign(line.left(colon).toLower(), line.mid(colon + 1));
        }
    }
    return headers;
}

QString headerText(const std::map<QString, QString>& headers, const char* name) {
    const auto found = headers.find(QString::fromLatin1(name));
    return found == headers.end() ? QString() : found->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rules = tile_response_rules;
    if (size == 0) {
        return 0;
    }
    const bool streetTile = (data[0] & 1) != 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const std::map<QString, QString> headers = headersOf(text);
    const QString cacheControl = headerText(headers, "cache-control");

    const bool noStore = rules::hasDirective(cacheControl, QStringLiteral("no-store"));
    promise(!noStore || cacheControl.contains(QStringLiteral("no-store"), Qt::CaseInsensitive),
            "a directive is found only where its word is");
    promise(rules::forbidsStoring(headers) ==
                (noStore || rules::hasDirective(cacheControl, QStringLiteral("private"))),
            "no-store and private keep a tile off the disk");
    // Any text as a directive, as the rules build a pattern from it.
    rules::hasDirective(cacheControl, text.left(64));

    const qint64 expiry = rules::expiry(headers, kNowMs, streetTile);
    const std::optional<qint64> expires = http_date::parse(headerText(headers, "expires"));
    if (rules::hasDirective(cacheControl, QStringLiteral("no-cache"))) {
        promise(expiry == kNowMs, "no-cache is stale at once");
    } else if (!expires) {
        promise(expiry >= kNowMs && expiry <= kNowMs + kMonthMs,
                "without a date a tile is kept from now to a month at most");
    } else if (!cacheControl.contains(QStringLiteral("max-age"), Qt::CaseInsensitive)) {
        promise(expiry == *expires, "without max-age the date in Expires stands");
    }
    rules::isImage(text.toUtf8());
    return 0;
}
