#pragma once

#include <QByteArray>

namespace varnek::gzip_stream {

// Inflates a whole gzip stream; throws std::runtime_error when it is corrupt or
// cut short.
QByteArray decompress(const QByteArray& gzipped);

}  // namespace varnek::gzip_stream
