/*
 * Makes complete sealed feed sessions and opens them again in one process, without a network. A
 * session is a signed handshake followed by one sealed frame per plaintext, each behind its
 * length; the wire opens it with the challenge and client key that the sealer was matched to. Both
 * sides go by one virtual clock, so a test controls expiry by advancing it.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "crypto/x25519_key_pair.h"
#include "services/feed/catalog_challenge.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_wire.h"
#include "support/feed/catalog_wire_test_access.h"
#include "support/feed/feed_sealer.h"
#include "support/feed/feed_streams.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// One client, one server and their keys, fixed so failures are repeatable:
// the wire under test and the server side that signs and seals for it.
struct FeedWorld {
    static QByteArray filled(char byte) { return QByteArray(32, byte); }

    // Members are built in this order, and later ones use earlier ones: the wire needs the clock
    // and the signer's key, the challenge needs the nonce, and the sealer needs the client's key
    // and the nonce.
    VirtualClock clock;
    Ed25519Signer signer{filled('\x11')};
    CatalogWire wire{signer.publicKey(), clock};
    X25519KeyPair client = X25519KeyPair::fromPrivateKey(SecretBytes(filled('\x22')));
    QString nonce = catalogBase64(filled('\x33'));
    CatalogChallenge challenge{nonce, catalogBase64(filled('\x44'))};
    SessionSealer sealer{filled('\x55'), client.publicKey, nonce};

    QString keyAgreement() const { return catalogBase64(client.publicKey); }
    // Counted from the clock at the time of the call, so a handshake lasts 300,000 ms from when it
    // is made, not from when the world was built.
    qint64 expiresAt() const { return clock.nowMs() + 300'000; }
    nlohmann::ordered_json claims() const {
        return sealer.handshakeClaims(challenge.feedKey, expiresAt());
    }
    QByteArray handshake() const { return SessionSealer::handshakeFrame(signer, claims()); }

    // A body of these frames, each behind its length.
    static QByteArray body(const QList<QByteArray>& frames) {
        QByteArray bytes;
        for (const QByteArray& frame : frames) {
            bytes += lengthPrefixed(frame);
        }
        return bytes;
    }
    // Handshake and data frames numbered from 1.
    QByteArray session(const QList<QByteArray>& plaintexts) const {
        QList<QByteArray> frames{handshake()};
        for (qsizetype i = 0; i < plaintexts.size(); ++i) {
            // Index 0 gets sequence 1. With no plaintexts the session is the handshake alone.
            frames.append(sealer.dataFrame(quint32(i + 1), plaintexts[i]));
        }
        return body(frames);
    }

    QCoro::AsyncGenerator<QByteArray> plaintexts(ByteBlocks body) {
        return CatalogWireTestAccess::plaintexts(wire, std::move(body), challenge, client,
                                                 keyAgreement());
    }
    QCoro::AsyncGenerator<nlohmann::json> records(ByteBlocks body) {
        return CatalogWireTestAccess::records(wire, std::move(body), challenge, client,
                                              keyAgreement());
    }
};

}  // namespace varnek::testing
