#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

namespace varnek {

// A fixed-size buffer for key material that is wiped (OPENSSL_cleanse) when
// it is destroyed, whatever way its owner ends: return, failure or the
// cancellation of a coroutine that holds it. Movable, never copied.
class SecretBytes {
public:
    explicit SecretBytes(qsizetype size);
    explicit SecretBytes(QByteArrayView bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    unsigned char* data() { return m_data.get(); }
    const unsigned char* data() const { return m_data.get(); }
    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return {m_data.get(), m_size}; }

    // Buffers that hold bytes now, in this process: what a test compares
    // before and after a stream to prove nothing was left unwiped.
    static int liveBuffers();

private:
    void wipe();

    std::unique_ptr<unsigned char[]> m_data;
    qsizetype m_size = 0;
};

}  // namespace varnek
