// Who may have a held payload: the feed server's ticket and the recipient's proof.

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "async/worker_pool.h"
#include "clock/clock.h"
#include "crypto/ed25519_verifier.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_encoding.h"
#include "services/peers/peer_cache.h"

namespace varnek {

namespace {

constexpr qsizetype kMaxTicketChars = 1'024;
constexpr qsizetype kProofChars = 86;
constexpr qsizetype kTicketNonceChars = 22;
constexpr qint64 kMaxTicketAheadMs = 26'000;

// Checks the proof on a worker. A plain function, not a coroutine: what the
// worker holds is never part of a coroutine's frame.
QFuture<bool> proofVerified(QByteArray recipientKey, QByteArray signature, QByteArray message) {
    return QtConcurrent::run(
        &worker::pool(), [recipientKey = std::move(recipientKey), signature = std::move(signature),
                          message = std::move(message)] {
            try {
                return Ed25519Verifier(recipientKey).verify(message, signature);
            } catch (const std::exception&) {
                return false;
            }
        });
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> PeerCache::authorized(QString hash, QString ticket,
                                                             QString proof,
                                                             std::optional<QString> requiredNonce) {
    const std::shared_ptr<PeerCache> self = shared_from_this();
    prune();
    if (!peer_cache::isHash(hash) || ticket.size() > kMaxTicketChars ||
        proof.size() != kProofChars || !m_entries.contains(hash)) {
        co_return std::nullopt;
    }
    // A ticket the server did not sign is the caller's error, not a quiet refusal.
    const nlohmann::json claims = m_wire.verifyPeerTicket(ticket.toLatin1());
    const std::optional<qint64> expiresAt = catalog_claims::integer(claims, "expiresAt");
    const auto nonceClaim = claims.find("nonce");
    const qint64 at = now();
    if (!catalog_claims::textEquals(claims, "target", m_peerId.toStdString()) ||
        !catalog_claims::textEquals(claims, "hash", hash.toStdString()) || !expiresAt ||
        *expiresAt <= at || *expiresAt > at + kMaxTicketAheadMs || nonceClaim == claims.end() ||
        !nonceClaim->is_string()) {
        co_return std::nullopt;
    }
    const QString nonce = QString::fromStdString(nonceClaim->get<std::string>());
    if (nonce.size() != kTicketNonceChars || (requiredNonce && nonce != *requiredNonce) ||
        m_usedNonces.contains(nonce) || int(m_usedNonces.size()) >= kMaxUsedNonces) {
        co_return std::nullopt;
    }
    const auto recipient = claims.find("recipient");
    QByteArray recipientKey;
    QByteArray signature;
    try {
        if (recipient == claims.end() || !recipient->is_string()) {
            co_return std::nullopt;
        }
        recipientKey = catalogBytes(QByteArray::fromStdString(recipient->get<std::string>()),
                                    Ed25519Verifier::kKeySize);
        signature = catalogBytes(proof.toLatin1(), Ed25519Verifier::kSignatureSize);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    const QFuture<bool> verifying = proofVerified(recipientKey, signature, proofMessage(ticket));
    const bool proven = co_await qCoro(verifying).waitForFinished();
    if (!proven) {
        co_return std::nullopt;
    }
    // Others ran while the signature was checked: the same ticket may have been served meanwhile.
    prune();
    const qint64 after = now();
    const auto entry = m_entries.find(hash);
    if (*expiresAt <= after || entry == m_entries.end() || entry->second.first.until <= after ||
        m_usedNonces.contains(nonce) || int(m_usedNonces.size()) >= kMaxUsedNonces) {
        co_return std::nullopt;
    }
    m_usedNonces.emplace(nonce, *expiresAt);
    // A copy: QCoro's co_return moves from what it is given.
    std::optional<QByteArray> payload = entry->second.first.bytes;
    co_return payload;
}

}  // namespace varnek
