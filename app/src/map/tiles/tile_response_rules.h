#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>

namespace varnek::tile_response_rules {

// Longest tile body accepted, from the network or from the disk cache.
inline constexpr qint64 kMaxTileBytes = 393'216;

// PNG, JPEG or WEBP by their first bytes (at least 12 of them).
bool isImage(const QByteArray& bytes);
// True when the Cache-Control text holds the directive as a whole word, in any letter case.
bool hasDirective(const QString& cacheControl, const QString& directive);
// True when the answer must not be kept on disk ("no-store" or "private").
bool forbidsStoring(const std::map<QString, QString>& headers);
// When a tile answered with these headers (names in lower case) goes stale,
// in ms since the epoch. The default lifetime is a week for street tiles and
// a day for the rest.
qint64 expiry(const std::map<QString, QString>& headers, qint64 nowMs, bool streetTile);

}  // namespace varnek::tile_response_rules
