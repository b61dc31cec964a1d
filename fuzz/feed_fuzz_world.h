#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <string>

#include "crypto/crypto_errors.h"
#include "crypto/x25519_key_pair.h"
#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/feed/catalog_challenge.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_wire.h"
#include "support/feed/catalog_wire_test_access.h"
#include "support/feed/feed_sealer.h"
#include "support/feed/feed_streams.h"
#include "support/virtual_clock.h"

namespace varnek::fuzz {

// The keys, challenge and instant of the committed feed vectors, so their
// bodies and tokens seed the corpora and what the fuzzer writes is signed and
// sealed the way the server does.
struct FeedFuzzWorld {
    static constexpr qint64 kNowMs = 1'713'363'300'000;

    static QByteArray bytes(const char* text) { return catalogBytes(QByteArrayView(text)); }

    testing::VirtualClock clock{kNowMs};
    testing::Ed25519Signer signer{bytes("JWfENNLyNnl-u-dpFXc_s198szPAanYziYRtjiZofi0")};
    CatalogWire wire{signer.publicKey(), clock};
    X25519KeyPair client = X25519KeyPair::fromPrivateKey(
        SecretBytes(bytes("NW3T_eMdL49m9ZpVEBJ73XMDRb2Mu4QrCUFMsY-sEYg")));
    QString nonce = QStringLiteral("QO9V3-tA1-wSU9SuCzUslNUkwfAJAkMgWKI54kQOJpM");
    QString feedKey = QStringLiteral("UV5-oCFEum_2JCusAne_c3Ubx-Nquv30d6hssmeOfN4");
    testing::SessionSealer sealer{bytes("HzJgzBkB9C6LP0-97bCG0cd1WkptT3JUT-w5a7vHBF8"),
                                  client.publicKey, nonce};

    CatalogChallenge challenge(std::optional<QString> scope = std::nullopt) const {
        CatalogChallenge made{nonce, feedKey};
        made.scope = std::move(scope);
        return made;
    }
    QString keyAgreement() const { return catalogBase64(client.publicKey); }
    QByteArray handshake() const {
        return testing::SessionSealer::handshakeFrame(
            signer, sealer.handshakeClaims(feedKey, kNowMs + 300'000));
    }
    // A body of one session: the handshake, then these plaintexts sealed in order.
    QByteArray session(const QList<QByteArray>& plaintexts) const {
        QByteArray body = testing::lengthPrefixed(handshake());
        for (qsizetype i = 0; i < plaintexts.size(); ++i) {
            body += testing::lengthPrefixed(sealer.dataFrame(quint32(i + 1), plaintexts[i]));
        }
        return body;
    }
};

// The feed's workers answer through the event loop.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// The items of a stream read to its end or first failure. Bodies here never
// wait, so only a worker's answer (a compressed resource) needs the event loop.
template <typename T>
testing::Drained<T> drained(QCoro::AsyncGenerator<T> stream) {
    ensureApplication();
    testing::Drained<T> result;
    const QCoro::Task<void> reading = testing::drainInto(stream, result);
    while (!reading.isReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return result;
}

// Whether a failure is a format error: the one kind of refusal the feed's
// readers promise for what a server sends.
inline bool isFormatError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FormatError&) {
        return true;
    } catch (const std::exception& other) {
        std::fprintf(stderr, "refused with: %s\n", other.what());
    }
    return false;
}

// A refusal that must be a format error, or nothing.
inline void promiseFormatRefusal(const std::exception_ptr& error) {
    promise(!error || isFormatError(error), "a refusal is a format error");
}

// Splits an input into parts at every occurrence of the separator.
inline QList<QByteArray> partsOf(const uint8_t* data, size_t size, char separator) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split(separator);
}

}  // namespace varnek::fuzz
