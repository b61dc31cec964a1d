#pragma once

#include <QByteArray>

#include <functional>

namespace varnek::gzip_stream {

// No decoder of outside data inflates more than this: a few kilobytes of
// crafted gzip could otherwise ask for gigabytes.
constexpr qsizetype kMaxInflatedBytes = qsizetype(64) << 20;

// Inflates a whole gzip stream (consecutive members read as one). Throws
// FormatError, its text starting "gzip: ", when the stream is corrupt, cut short,
// or would inflate past maxBytes.
QByteArray decompress(const QByteArray& gzipped, qsizetype maxBytes = kMaxInflatedBytes);

// Receives the inflated bytes block by block; throwing from it stops inflating.
using BlockSink = std::function<void(const char* block, qsizetype size)>;

// Inflates a whole gzip stream into sink, which bounds the output itself, in
// blocks of at most 64 KiB. Throws as decompress does, or what sink throws.
void inflateInto(const QByteArray& gzipped, const BlockSink& sink);

}  // namespace varnek::gzip_stream
