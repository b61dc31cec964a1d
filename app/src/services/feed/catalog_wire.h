#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include <qcoro/qcoroasyncgenerator.h>
#include <nlohmann/json.hpp>

#include "crypto/ed25519_verifier.h"
#include "services/feed/catalog_challenge.h"
#include "services/feed/catalog_frames.h"
#include "services/feed/catalog_update.h"
#include "services/feed/feed_resource.h"

namespace varnek {

class Clock;
struct CatalogSession;
struct X25519KeyPair;

// The decoder of one feed stream: it believes nothing the server sends until
// it is signed with the server's key, and opens the stream's encrypted
// session. The catalogue stream keeps one wire across its reconnections, so
// the source directory and the last list seen of each source survive them
// and a replayed list stays a replay. Runs on the UI thread; the streams it
// makes read one frame at a time, each only after the previous item was
// delivered (the catalogue stream reads on while lists are checked on
// workers), and must end before the wire (and the key pair they were given)
// is destroyed.
class CatalogWire {
public:
    // verifyingKey: the feed server's 32-byte Ed25519 public key.
    explicit CatalogWire(QByteArrayView verifyingKey, Clock& clock);

    // The claims of a peer ticket ("varnek-peer+jwt") signed by the server.
    nlohmann::json verifyPeerTicket(QByteArrayView ticket) const;

    // The catalogue stream's updates from one session: every source's signed
    // list, source states and the sources that left the directory. Stale and
    // replayed lists are dropped; any other fault ends the stream. Catalogue
    // lists are checked on workers while the stream is read on, so an
    // early-warning list overtakes the catalogue lists still being checked;
    // every other update keeps its place behind them, and so each source's
    // updates keep their order.
    QCoro::AsyncGenerator<CatalogUpdate> decode(ByteBlocks body, CatalogChallenge challenge,
                                                const X25519KeyPair& keyPair, QString keyAgreement);

    // The signed products of a scope's stream, joined from their pieces and
    // checked against the challenge's scope; compressed ones are expanded on a
    // worker before the next record is read. A "disabled" status yields the
    // switched-off resource and ends the stream. Expired resources of
    // "stations.live" are dropped; every other fault ends the stream.
    QCoro::AsyncGenerator<FeedResource> decodeResources(ByteBlocks body, CatalogChallenge challenge,
                                                        const X25519KeyPair& keyPair,
                                                        QString keyAgreement);
    // The "peer_ready" and "peer_offer" records of a peer's control stream.
    QCoro::AsyncGenerator<nlohmann::json> decodePeerControl(ByteBlocks body,
                                                            CatalogChallenge challenge,
                                                            const X25519KeyPair& keyPair,
                                                            QString keyAgreement);
    // The transport-stream packets of the live TV scope, in blocks of whole
    // 188-byte packets; heartbeats are skipped.
    QCoro::AsyncGenerator<QByteArray> decodeMedia(ByteBlocks body, CatalogChallenge challenge,
                                                  const X25519KeyPair& keyPair,
                                                  QString keyAgreement);

    // One status update with this code for every built-in source, then for
    // every other source of the directory: what a failed connection reports.
    QList<CatalogUpdate> connectionStatus(const QString& code) const;

private:
    friend struct CatalogWireTestAccess;

    struct LastSeen {
        QString epoch;
        qint64 sequence = 0;
        qint64 sourceAt = 0;
    };
    struct DirectoryEntry {
        QString id;
        bool isAlert = false;
        QString label;
    };

    // A signed list whose signature and claims hold, with what the stream's
    // history (replays, older lists) decides on afterwards.
    struct CheckedList {
        QString source;
        QString label;
        bool alerts = false;
        qint64 sourceAt = 0;
        qint64 expiresAt = 0;
        qint64 sequence = 0;
        QString epoch;
        bool stale = false;  // expired on arrival
        QList<EarthquakeEvent> events;
        // A malformed event fails the stream only when the list is not dropped.
        std::exception_ptr eventFailure;
    };
    struct ListChecks;

    // An update to deliver for a record other than a directory, or nothing.
    std::optional<CatalogUpdate> readRecord(const nlohmann::json& record);
    // Checks a list record (its "data" token) against the directory of its
    // arrival; any thread.
    static CheckedList checkList(const Ed25519Verifier& verifier, const nlohmann::json& record,
                                 bool alerts, const QList<DirectoryEntry>& directory, qint64 nowMs);
    // Checks a catalogue list record on a worker; its outcome joins lists.
    void startListCheck(const std::shared_ptr<ListChecks>& lists, nlohmann::json record);
    // The update of a checked list, in the order of the stream, or nothing for a
    // stale, replayed or older one.
    std::optional<CatalogUpdate> acceptList(CheckedList list);
    // The updates for the sources that left the directory.
    QList<CatalogUpdate> readDirectoryRecord(const nlohmann::json& record);
    static EarthquakeEvent event(const nlohmann::json& element, const QString& label, bool alerts);
    // Replaces the directory only when the claims and every entry pass.
    void readSourceDirectory(const nlohmann::json& claims);
    static const DirectoryEntry* entryIn(const QList<DirectoryEntry>& directory, const QString& id);
    const DirectoryEntry* directoryEntry(const QString& id) const {
        return entryIn(m_directory, id);
    }
    CatalogUpdate statusUpdate(const QString& source, const QString& status) const;

    // Checks a compact signed token of the expected type and answers its
    // claims; the payload is read only once the signature holds. Any thread.
    static nlohmann::json verifiedBy(const Ed25519Verifier& verifier, QByteArrayView token,
                                     std::string_view expectedType);
    nlohmann::json verified(QByteArrayView token, std::string_view expectedType) const {
        return verifiedBy(*m_verifier, token, expectedType);
    }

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

    // Shared with the workers, which may outlive the wire.
    std::shared_ptr<const Ed25519Verifier> m_verifier;
    Clock& m_clock;
    QHash<QString, LastSeen> m_lastSeen;
    QList<DirectoryEntry> m_directory;  // in the server's order
};

}  // namespace varnek
