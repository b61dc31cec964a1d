/*
 * Fills a fixed-size buffer in order; take() also resets the offset, so afterwards only empty
 * chunks fit.
 */
#include "services/peers/cache_bytes.h"

#include <cstring>

#include "io/format_error.h"

namespace varnek {

CacheBytes::CacheBytes(qsizetype size) : m_bytes(size, Qt::Uninitialized) {}

void CacheBytes::add(QByteArrayView chunk) {
    // Comparing with the space left avoids a sum of sizes that could overflow.
    if (chunk.size() > m_bytes.size() - m_filled) {
        throw FormatError("Cache length");
    }
    if (!chunk.isEmpty()) {
        std::memcpy(m_bytes.data() + m_filled, chunk.data(), size_t(chunk.size()));
    }
    m_filled += chunk.size();
}

QByteArray CacheBytes::take() {
    m_filled = 0;
    return std::exchange(m_bytes, QByteArray());
}

}  // namespace varnek
