/*
 * Keeps a heap buffer that is cleansed before it is freed, and counts the live ones process-wide.
 * A move hands over the buffer without touching the count.
 */
#include "crypto/secret_bytes.h"

#include <atomic>
#include <cstring>

#include <openssl/crypto.h>

namespace varnek {
namespace {

std::atomic<int> g_liveBuffers{0};

}  // namespace

SecretBytes::SecretBytes(qsizetype size)
    : m_data(std::make_unique<unsigned char[]>(size_t(size))), m_size(size) {
    // Counted only once the allocation has succeeded, so a throwing constructor leaves the count
    // unchanged.
    ++g_liveBuffers;
}

SecretBytes::SecretBytes(QByteArrayView bytes) : SecretBytes(bytes.size()) {
    if (m_size > 0) {
        std::memcpy(m_data.get(), bytes.data(), size_t(m_size));
    }
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(other.m_size) {
    other.m_size = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    wipe();
}

void SecretBytes::wipe() {
    // A moved-from object has no buffer, so it is neither cleansed nor counted down a second time.
    if (m_data) {
        OPENSSL_cleanse(m_data.get(), size_t(m_size));
        m_data.reset();
        m_size = 0;
        --g_liveBuffers;
    }
}

int SecretBytes::liveBuffers() {
    return g_liveBuffers.load();
}

}  // namespace varnek
