#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace varnek {

// A buffer allocated once at its final size and filled front to back: what
// a peer payload and its expansion are read into, so an announced size bounds
// the memory before anything arrives.
class CacheBytes {
public:
    explicit CacheBytes(qsizetype size);

    // Copies the chunk at the fill offset; FormatError "Cache length" when it
    // does not fit in what is left.
    void add(QByteArrayView chunk);
    qsizetype filled() const { return m_filled; }
    bool isFull() const { return m_filled == m_bytes.size(); }
    // The buffer, filled or not; this is left empty.
    QByteArray take();

private:
    QByteArray m_bytes;
    qsizetype m_filled = 0;
};

}  // namespace varnek
