#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

#include <qcoro/qcoroasyncgenerator.h>
#include <nlohmann/json.hpp>

#include "services/feed/catalog_challenge.h"
#include "services/feed/catalog_frames.h"
#include "services/feed/ed25519_verifier.h"

namespace varnek {

class Clock;
struct CatalogSession;
struct X25519KeyPair;

// The decoder of one feed stream: it believes nothing the server sends until
// it is signed with the server's key, and opens the stream's encrypted
// session. Runs on the UI thread; the streams it makes read one frame at a
// time, each only after the previous item was delivered, and must end before
// the wire (and the key pair they were given) is destroyed.
class CatalogWire {
public:
    // verifyingKey: the feed server's 32-byte Ed25519 public key.
    explicit CatalogWire(QByteArrayView verifyingKey, Clock& clock);

    // The claims of a peer ticket ("varnek-peer+jwt") signed by the server.
    nlohmann::json verifyPeerTicket(QByteArrayView ticket) const;

private:
    friend struct CatalogWireTestAccess;

    // Checks a compact signed token of the expected type and answers its
    // claims; the payload is read only once the signature holds.
    nlohmann::json verified(QByteArrayView token, std::string_view expectedType) const;

    // Checks the handshake frame in the order the server's binding is built
    // and derives the session's keys.
    CatalogSession openSession(const QByteArray& frame, const CatalogChallenge& challenge,
                               const X25519KeyPair& keyPair, const QString& keyAgreement) const;
    // The plaintext of every data frame of one session, in order. The stream
    // ends normally when the body ends or the handshake's expiry is reached.
    QCoro::AsyncGenerator<QByteArray> plaintexts(ByteBlocks body, CatalogChallenge challenge,
                                                 const X25519KeyPair& keyPair,
                                                 QString keyAgreement);
    // The plaintexts read as JSON objects.
    QCoro::AsyncGenerator<nlohmann::json> records(ByteBlocks body, CatalogChallenge challenge,
                                                  const X25519KeyPair& keyPair,
                                                  QString keyAgreement);

    Ed25519Verifier m_verifier;
    Clock& m_clock;
};

}  // namespace varnek
