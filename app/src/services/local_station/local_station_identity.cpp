/*
 * Keeps one self-signed certificate and its key in a folder, and makes a new pair when the kept
 * one cannot be used. The certificate is both the root that a phone installs and the one the HTTPS
 * server presents. loadOrCreate tries load first; otherwise create builds the pair in memory and
 * keep writes it before it is returned. Problems with a kept pair lead quietly to a new one, while
 * failures in making or writing one throw std::runtime_error.
 */
#include "services/local_station/local_station_identity.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "crypto/openssl_pem.h"
#include "crypto/openssl_ptr.h"
#include "io/atomic_file.h"

namespace varnek {
namespace {

constexpr qint64 kDaySeconds = 24 * 3600;
// Room for a phone whose clock runs a little behind.
constexpr qint64 kBackdateSeconds = 3600;

// It may vouch for private and loopback addresses only: a DNS or mail name must lie under the
// reserved "invalid", which no real one does.
constexpr char kNameConstraints[] =
    "critical,permitted;IP:10.0.0.0/255.0.0.0,permitted;IP:172.16.0.0/255.240.0.0,"
    "permitted;IP:192.168.0.0/255.255.0.0,permitted;IP:127.0.0.0/255.0.0.0,"
    "permitted;DNS:invalid,permitted;email:invalid";

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make the certificate: ") + what);
    }
}

// The certificate stands as issuer and subject because it signs itself. The "hash" key identifier
// is computed from its public key, so the key must be set before. X509_add_ext stores a copy,
// which leaves the extension to its owner here.
void addExtension(X509* cert, int nid, const QByteArray& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const openssl::ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    check(extension && X509_add_ext(cert, extension.get(), -1) == 1, "extension");
}

// Leaves 127 random bits: a first byte of 0xff becomes 0x7f. The number is written straight into
// the certificate's own serial field.
void setRandomSerial(X509* cert) {
    unsigned char bytes[16];
    check(RAND_bytes(bytes, sizeof bytes) == 1, "serial number");
    bytes[0] &= 0x7f;  // positive
    const openssl::BignumPtr serial(BN_bin2bn(bytes, sizeof bytes, nullptr));
    check(serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr,
          "serial number");
}

// The order matters: the public key goes in before the extensions, and signing comes last because
// the signature covers all that was set before it.
LocalStationIdentity create(qint64 nowMs, const QStringList& addresses) {
    const openssl::KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    const openssl::CertPtr cert(X509_new());
    check(cert != nullptr, "certificate");
    check(X509_set_version(cert.get(), X509_VERSION_3) == 1, "version");
    setRandomSerial(cert.get());
    const time_t notBefore = time_t(nowMs / 1000 - kBackdateSeconds);
    // The end is counted from the backdated start, so the certificate lasts one hour less than
    // kValidDays from now.
    check(ASN1_TIME_set(X509_getm_notBefore(cert.get()), notBefore) != nullptr &&
              ASN1_TIME_set(X509_getm_notAfter(cert.get()),
                            notBefore + time_t(LocalStationIdentity::kValidDays * kDaySeconds)) !=
                  nullptr,
          "validity");
    check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
    // This points into the certificate, so the entries added below change its subject directly.
    X509_NAME* name = X509_get_subject_name(cert.get());
    for (const auto& [field, value] :
         {std::pair{"O", "Varnek"}, std::pair{"CN", "Varnek LAN station"}}) {
        check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(value), -1, -1,
                                         0) == 1,
              "subject");
    }
    // An issuer equal to the subject marks the certificate as self-signed. The name is copied, so
    // it has to be complete by now.
    check(X509_set_issuer_name(cert.get(), name) == 1, "issuer");
    // Loopback is always included; each address adds another ",IP:" part to the list.
    QByteArray altNames = "IP:127.0.0.1";
    for (const QString& address : addresses) {
        altNames += ",IP:" + address.toLatin1();
    }
    // It may sign server certificates, but a path length of 0 allows no further authority below
    // it.
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    addExtension(cert.get(), NID_subject_alt_name, altNames);
    addExtension(cert.get(), NID_name_constraints, kNameConstraints);
    // X509_sign returns the size of the signature, not 1, on success.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
    return LocalStationIdentity{openssl::certificatePem(cert.get()),
                                openssl::privateKeyPem(key.get())};
}

// Checks that the certificate's public key matches the private key, which tells apart two files
// that were written for different pairs. Anything unreadable counts as no match.
bool belongTogether(const LocalStationIdentity& identity) {
    const openssl::BioPtr certificateBio(
        BIO_new_mem_buf(identity.certificatePem.constData(), int(identity.certificatePem.size())));
    const openssl::BioPtr keyBio(
        BIO_new_mem_buf(identity.keyPem.constData(), int(identity.keyPem.size())));
    if (!certificateBio || !keyBio) {
        return false;
    }
    const openssl::CertPtr cert(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    const openssl::KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    return cert && key && X509_check_private_key(cert.get(), key.get()) == 1;
}

// The kept identity when both files read as one certificate valid at nowMs and its key.
std::optional<LocalStationIdentity> load(const QDir& folder, qint64 nowMs) {
    QFile certificateFile(folder.filePath(QLatin1String(LocalStationIdentity::kCertificateFile)));
    QFile keyFile(folder.filePath(QLatin1String(LocalStationIdentity::kKeyFile)));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    LocalStationIdentity identity{certificateFile.readAll(), keyFile.readAll()};
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(identity.certificatePem);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
    // Valid from the effective date up to, but not including, the expiry date. A file with several
    // certificates is refused, as the key could belong to only one of them.
    if (certificates.size() != 1 || now < certificates.first().effectiveDate() ||
        now >= certificates.first().expiryDate() || !belongTogether(identity)) {
        return std::nullopt;
    }
    return identity;
}

void keep(const QDir& folder, const LocalStationIdentity& identity) {
    // The owner-only permissions are set even when the folder already exists.
    if (!QDir().mkpath(folder.path()) ||
        !QFile::setPermissions(folder.path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        throw std::runtime_error("cannot make the folder " + folder.path().toStdString());
    }
    // The key is written first. If the certificate then fails, the new key lies beside the old
    // certificate or none, which load refuses, so the next call makes a fresh pair.
    for (const auto& [file, content] :
         {std::pair{LocalStationIdentity::kKeyFile, &identity.keyPem},
          std::pair{LocalStationIdentity::kCertificateFile, &identity.certificatePem}}) {
        const QString path = folder.filePath(QLatin1String(file));
        if (const std::optional<QString> error =
                atomic_file::write(path, *content, atomic_file::Access::ownerOnly)) {
            throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                     error->toStdString());
        }
    }
}

}  // namespace

// The addresses matter only when a new certificate is made. A new pair is returned only after both
// files are written, so a phone's trust in it survives a restart.
LocalStationIdentity LocalStationIdentity::loadOrCreate(const QString& folder, qint64 nowMs,
                                                        const QStringList& addresses) {
    const QDir dir(folder);
    if (std::optional<LocalStationIdentity> kept = load(dir, nowMs)) {
        return std::move(*kept);
    }
    LocalStationIdentity made = create(nowMs, addresses);
    keep(dir, made);
    return made;
}

}  // namespace varnek
