/*
 * Turns X509 and EVP_PKEY objects into PEM text by writing them to a memory BIO and copying the
 * bytes out.
 */
#include "crypto/openssl_pem.h"

#include <openssl/pem.h>

#include <stdexcept>

#include "crypto/openssl_ptr.h"

namespace varnek::openssl {
namespace {

template <typename Write>
QByteArray pemOf(const Write& write) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        throw std::runtime_error("cannot write PEM text");
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The BIO still owns what data points to, so the text is copied before the BIO is freed on
    // return.
    return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

QByteArray certificatePem(X509* certificate) {
    return pemOf([certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

QByteArray privateKeyPem(EVP_PKEY* key) {
    return pemOf([key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

}  // namespace varnek::openssl
