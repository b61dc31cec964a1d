/*
 * Takes a payload from one PeerCache to another over a WebRTC data channel, with both caches in
 * this process and no LAN between them. The holder first resolves an inline descriptor and so has
 * the payload; the requester then resolves a descriptor that carries an offer and a signed ticket.
 * RtcSignalBroker passes the signalling between the two RtcPeerTransfers and puts each request to
 * the holder's authorized().
 */
#include <gtest/gtest.h>

#include "clock/clock.h"
#include "io/format_error.h"
#include "peers/peer_test_support.h"
#include "services/feed/catalog_encoding.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "support/eventually.h"
#include "support/servers/peer_payloads.h"
#include "support/servers/rtc_signal_broker.h"

namespace varnek {
namespace {

using nlohmann::json;

const QString kScope = QStringLiteral("shake.tile.7");

// Gives null if the cache is not ready in time, so callers have to check the pointer before using
// it.
std::shared_ptr<PeerCache> openWithoutLan(Clock& clock, const QByteArray& serverKey,
                                          std::shared_ptr<PeerTransfers> transfers) {
    auto opening =
        PeerCache::open(serverKey, clock, testing::loopbackNetwork(std::make_shared<QStringList>()),
                        std::move(transfers));
    if (!testing::waitUntilReady(opening)) {
        return nullptr;
    }
    return testing::resultOf(opening);
}

// A descriptor with an offer is resolved over a data channel: the holder hands
// over its payload only for a ticket naming it, the hash and the offer id. The wall
// clock runs with the system's, for the tickets; the transfers' limits never fall due.
TEST(RtcPeerCache, ResolvesADescriptorWithAnOfferEndToEnd) {
    testing::VirtualClock clock;
    clock.setWallMs(Clock::system().nowMs());
    clock.letWallRunWithSystem();
    testing::Ed25519Signer server{QByteArray(32, '\x07')};
    const auto holderTransfers = std::make_shared<RtcPeerTransfers>(clock);
    const auto holder = openWithoutLan(clock, server.publicKey(), holderTransfers);
    const auto requester =
        openWithoutLan(clock, server.publicKey(), std::make_shared<RtcPeerTransfers>(clock));
    ASSERT_TRUE(holder && requester);
    // Without a server address the holder cannot be reached over the LAN, so a payload that
    // arrives below has come over the data channel.
    EXPECT_FALSE(holder->serverAddress().has_value());

    const json product = {{"shake", "tile"}, {"values", json::array({1, 2, 3})}};
    const testing::SealedPeerPayload sealed = testing::sealPeerPayload(product);
    const auto holderKey = std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    // This has to finish before an offer is made, since it is what gives the holder something to
    // hand over.
    auto holding = holder->resolve(testing::inlineDescriptor(sealed, kScope), kScope, holderKey);
    ASSERT_TRUE(testing::waitUntilReady(holding));
    ASSERT_EQ(testing::resultOf(holding), product);

    // The callback owns a share of the holder, which therefore lives as long as the broker may
    // call it. A key absent from the request is read as empty text and left to authorized() to
    // judge.
    testing::RtcSignalBroker broker{
        clock, *holderTransfers, [holder](QString offerId, json request) {
            return holder->authorized(QString::fromStdString(request.value("hash", "")),
                                      QString::fromStdString(request.value("ticket", "")),
                                      QString::fromStdString(request.value("proof", "")), offerId);
        }};
    const auto requesterKey = std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    // Takes the nonce apart from the offer id so that a test can make the two disagree while all
    // other claims stay right.
    const auto descriptorFor = [&](const QString& offerId, const QString& nonce) {
        json descriptor = testing::heldDescriptor(sealed, kScope);
        descriptor["offer"] = broker.offer(offerId);
        // The recipient has to be the key that is later passed to resolve(), and the ticket runs
        // out 20 seconds after the clock's present time.
        nlohmann::ordered_json claims = {
            {"hash", sealed.hash.toStdString()},
            {"target", holder->peerId().toStdString()},
            {"recipient", catalogBase64(requesterKey->publicKey()).toStdString()},
            {"nonce", nonce.toStdString()},
            {"expiresAt", clock.nowMs() + 20'000}};
        descriptor["ticket"] =
            testing::signedToken(server, "varnek-peer+jwt", claims).toStdString();
        return descriptor;
    };

    // A ticket whose nonce is not the offer's id gets nothing from the holder.
    const QString firstOffer = QStringLiteral("b2ZmZXItb25lLWlkLTAwMQ");
    // Only the last of the 22 characters changes, so the nonce keeps its length and differs from
    // the offer id in value alone.
    auto refused = requester->resolve(descriptorFor(firstOffer, firstOffer.left(21) + "X"), kScope,
                                      requesterKey, broker.requester());
    ASSERT_TRUE(testing::passingHolderPauses(clock, [&] { return refused.isReady(); }));
    EXPECT_THROW(testing::resultOf(refused), FormatError);
    // A refused transfer must leave nothing behind in the cache.
    EXPECT_EQ(requester->entryCount(), 0);

    const QString offerId = QStringLiteral("b2ZmZXItdHdvLWlkLTAwMg");
    auto resolving = requester->resolve(descriptorFor(offerId, offerId), kScope, requesterKey,
                                        broker.requester());
    ASSERT_TRUE(testing::passingHolderPauses(clock, [&] { return resolving.isReady(); }));
    EXPECT_EQ(testing::resultOf(resolving), product);
    EXPECT_EQ(requester->entryCount(), 1);
    // The requester can be done while the holder still waits out its pause, so the accepts have to
    // end before the holder's count is read.
    EXPECT_TRUE(testing::passingHolderPauses(clock, [&] { return broker.acceptsRunning() == 0; }));
    EXPECT_EQ(holderTransfers->incoming(), 0);
}

}  // namespace
}  // namespace varnek
