#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace varnek::openssl {

// The PEM text of a certificate, and of a private key unencrypted; std::runtime_error when
// OpenSSL cannot write it.
QByteArray certificatePem(X509* certificate);
QByteArray privateKeyPem(EVP_PKEY* key);

}  // namespace varnek::openssl
