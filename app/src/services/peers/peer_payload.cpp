/*
 * Turns a fetched payload back into plain data in two independent steps, AES-256-GCM decryption
 * and gzip expansion. decrypt runs on the calling thread and throws; expand runs on the worker
 * pool and hands its error back inside the result.
 */
#include "services/peers/peer_payload.h"

#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "async/worker_pool.h"
#include "crypto/crypto_errors.h"
#include "crypto/openssl_bytes.h"
#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "services/peers/cache_bytes.h"

namespace varnek {

namespace {

constexpr qsizetype kPeerTagSize = 16;

struct PeerCipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

QByteArray peer_payload::decrypt(const SecretBytes& key, const SecretBytes& nonce,
                                 QByteArrayView payload, QByteArrayView additionalData) {
    // The tag is the payload's last 16 bytes: 100 bytes hold 84 of ciphertext, and anything under
    // 17 is refused.
    const qsizetype cipherSize = payload.size() - kPeerTagSize;
    if (key.size() != 32 || nonce.size() != 12 || cipherSize < 1 || cipherSize > INT_MAX ||
        additionalData.size() > INT_MAX) {
        throw std::invalid_argument("Not a peer payload");
    }
    const std::unique_ptr<EVP_CIPHER_CTX, PeerCipherContextFree> context(EVP_CIPHER_CTX_new());
    QByteArray plaintext(cipherSize, Qt::Uninitialized);
    int written = 0;
    // The order matters to GCM: key and nonce, then the additional data (a null output marks it as
    // such), then the ciphertext, and the tag before the final call.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) !=
            1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, opensslBytes(additionalData),
                          int(additionalData.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()),
                          &written, opensslBytes(payload), int(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kPeerTagSize),
                            opensslBytes(payload.sliced(cipherSize))) != 1) {
        throw CryptoError("AES-256-GCM decryption could not run");
    }
    unsigned char none[16];
    int finalBytes = 0;
    if (EVP_DecryptFinal_ex(context.get(), none, &finalBytes) != 1) {
        // The decrypted bytes exist before the tag is checked, so on a mismatch they are wiped and
        // never returned.
        OPENSSL_cleanse(plaintext.data(), size_t(plaintext.size()));
        throw CipherAuthenticationError();
    }
    return plaintext;
}

QFuture<peer_payload::Expansion> peer_payload::expand(QByteArray compressed, qsizetype size) {
    return QtConcurrent::run(&worker::pool(), [compressed = std::move(compressed), size] {
        try {
            CacheBytes output(size);
            gzip_stream::inflateInto(compressed, [&output](const char* block, qsizetype length) {
                output.add(QByteArrayView(block, length));
            });
            // Data that expands to less than the announced size is an error, not a shorter result.
            if (!output.isFull()) {
                throw FormatError("Cache expansion");
            }
            return Expansion{output.take(), nullptr};
        } catch (...) {
            // Carried as a value so that the original exception type survives the future; whoever
            // takes the result must look at it before using the bytes.
            return Expansion{{}, std::current_exception()};
        }
    });
}

}  // namespace varnek
