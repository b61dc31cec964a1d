/*
 * Gives OpenSSL objects std::unique_ptr owners whose deleter calls the free function named as its
 * template argument.
 */
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace varnek::openssl {

// Owners of OpenSSL objects, each freed by its own function.
template <auto Free>
struct Deleter {
    // T is deduced at the call, so one Deleter serves whichever object type its Free function
    // takes.
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

}  // namespace varnek::openssl
