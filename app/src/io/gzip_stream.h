#pragma once

#include <QByteArray>

namespace varnek::gzip_stream {

// No decoder of outside data inflates more than this: a few kilobytes of
// crafted gzip could otherwise ask for gigabytes.
constexpr qsizetype kMaxInflatedBytes = qsizetype(64) << 20;

// Inflates a whole gzip stream (consecutive members read as one). Throws
// FormatError, its text starting "gzip: ", when the stream is corrupt, cut short,
// or would inflate past maxBytes.
QByteArray decompress(const QByteArray& gzipped, qsizetype maxBytes = kMaxInflatedBytes);

}  // namespace varnek::gzip_stream
