/*
 * Static forwarders that let a test call the wire's token check, its two streaming decoders and
 * its record reader one at a time. Arguments go straight through to the wire the test supplies, so
 * a result or an exception is the wire's own, and no state is kept here.
 */
#pragma once

#include "services/feed/catalog_wire.h"

namespace varnek {

// Reaches the wire's private decoders, which tests drive one by one.
struct CatalogWireTestAccess {
    static nlohmann::json verified(const CatalogWire& wire, QByteArrayView token,
                                   std::string_view expectedType) {
        return wire.verified(token, expectedType);
    }
    // The body and challenge move into the stream, but the key pair is passed by reference. The
    // generator runs only as it is pulled, so keep the pair and the wire alive until the stream is
    // done.
    static QCoro::AsyncGenerator<QByteArray> plaintexts(CatalogWire& wire, ByteBlocks body,
                                                        CatalogChallenge challenge,
                                                        const X25519KeyPair& keyPair,
                                                        QString keyAgreement) {
        return wire.plaintexts(std::move(body), std::move(challenge), keyPair,
                               std::move(keyAgreement));
    }
    static QCoro::AsyncGenerator<nlohmann::json> records(CatalogWire& wire, ByteBlocks body,
                                                         CatalogChallenge challenge,
                                                         const X25519KeyPair& keyPair,
                                                         QString keyAgreement) {
        return wire.records(std::move(body), std::move(challenge), keyPair,
                            std::move(keyAgreement));
    }
    static std::optional<CatalogUpdate> readRecord(CatalogWire& wire,
                                                   const nlohmann::json& record) {
        return wire.readRecord(record);
    }
};

}  // namespace varnek
