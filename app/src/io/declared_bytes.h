#pragma once

#include <QByteArray>

namespace varnek {

// The bytes of something whose length was declared before it arrived (a frame, an
// inflated resource). They may not pass the declared length; the buffer grows with
// what arrives, not with what was declared, so a length the stream never fills
// costs no memory.
class DeclaredBytes {
public:
    explicit DeclaredBytes(qsizetype declared);

    // Appends as much of the block as the declared length leaves room for; returns how much.
    qsizetype take(const char* block, qsizetype size);
    qsizetype missing() const { return m_declared - m_buffer.size(); }
    bool isFull() const { return missing() == 0; }
    const QByteArray& bytes() const { return m_buffer; }

private:
    qsizetype m_declared;
    QByteArray m_buffer;
};

}  // namespace varnek
