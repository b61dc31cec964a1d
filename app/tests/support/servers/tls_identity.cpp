#include "support/servers/tls_identity.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

#include "crypto/openssl_pem.h"
#include "crypto/openssl_ptr.h"

namespace varnek::testing {

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

}  // namespace

TlsIdentity TlsIdentity::throwaway() {
    const openssl::KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    const openssl::CertPtr cert(X509_new());
    check(cert != nullptr, "certificate");
    // The version field counts from zero, so 2 means X.509 v3, the version that carries
    // extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, as self-signing requires; the name must be complete before this.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    // Clients match an IP host against the alternative name, and CA:TRUE lets the certificate act
    // as its own authority.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        const openssl::ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        check(extension && X509_add_ext(cert.get(), extension.get(), -1) == 1, "extension");
    }
    // Signing comes last because the signature covers everything set above.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

    const QByteArray certPem = openssl::certificatePem(cert.get());
    const QByteArray keyPem = openssl::privateKeyPem(key.get());
    TlsIdentity identity{QSslCertificate(certPem, QSsl::Pem), QSslKey(keyPem, QSsl::Ec)};
    check(!identity.certificate.isNull() && !identity.key.isNull(), "Qt import");
    return identity;
}

QSslConfiguration TlsIdentity::clientTrust() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({certificate});
    return configuration;
}

}  // namespace varnek::testing
