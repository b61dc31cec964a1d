#pragma once

#include <QByteArray>

namespace varnek::testing {

// One gzip member holding bytes, as outside services send their payloads.
QByteArray gzipBytes(const QByteArray& bytes);

}  // namespace varnek::testing
