#include "io/declared_bytes.h"

#include <algorithm>

namespace varnek {

DeclaredBytes::DeclaredBytes(qsizetype declared) : m_declared(declared) {}

qsizetype DeclaredBytes::take(const char* block, qsizetype size) {
    size = std::min(size, missing());
    const qsizetype needed = m_buffer.size() + size;
    if (needed > m_buffer.capacity()) {
        // Doubling keeps the copies linear in the length; the declared length caps it,
        // so a buffer that fills holds no spare room.
        m_buffer.reserve(std::min(m_declared, std::max(needed, 2 * m_buffer.capacity())));
    }
    m_buffer.append(block, size);
    return size;
}

}  // namespace varnek
