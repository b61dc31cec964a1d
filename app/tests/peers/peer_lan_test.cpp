/*
 * Exercises the sharing of sealed payloads between two peer caches on loopback addresses: one
 * holds a payload and serves it over HTTP, the other fetches it. Tests reach the holder either
 * through the fetcher's resolve(), with a descriptor from heldAt(), or through ask() and
 * rawLanRequest(), which send hand-written request text so that malformed requests can be tried
 * too. A request carries a ticket signed by the server key and a proof in which the fetcher's key
 * signs that ticket. Tickets and connection deadlines are timed on the fixture's virtual clock,
 * which moves only when a test advances it, while waits for sockets run the event loop in real
 * time.
 */
#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include "net/bounded_http_server.h"
#include "peers/peer_test_support.h"
#include "services/feed/catalog_encoding.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/servers/peer_payloads.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;
using testing::SealedPeerPayload;

// Descriptors are made for this scope and resolved under the same one.
const QString kLanScope = QStringLiteral("cenc.report.abc");

// What a LAN answer came back as; status 0 when the connection closed without one.
struct LanAnswer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Sends raw request text from a local address and reads the answer to its end.
LanAnswer rawLanRequest(const QString& from, const QHostAddress& host, quint16 port,
                        const QByteArray& request) {
    // Binding the socket to a loopback address before connecting decides which neighbour the
    // server sees. The request goes out once connected, and the read ends only when the connection
    // closes, so a server that kept it open would fail the wait.
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    EXPECT_TRUE(socket.bind(QHostAddress(from)));
    socket.connectToHost(host, port);
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QIODevice::readyRead, [&] { received += socket.readAll(); });
    EXPECT_TRUE(
        testing::eventually([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    // Takes whatever is still buffered once the connection is down.
    received += socket.readAll();
    LanAnswer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    // Without a blank line there was no complete head, and the default status 0 is returned; the
    // test of full connections relies on it.
    if (end < 0) {
        return answer;
    }
    answer.head = received.left(end);
    // The 4 skips the blank line's "\r\n\r\n", which is in neither head nor body.
    answer.body = received.mid(end + 4);
    // The second word of the status line: "HTTP/1.1 404 ..." gives 404. value() yields an empty
    // array when that word is absent, which converts to 0.
    answer.status = answer.head.split(' ').value(1).toInt();
    return answer;
}

// Connections that never send a head, each from one of the given local addresses in turn.
class IdleConnections {
public:
    IdleConnections(const QHostAddress& host, quint16 port, const QStringList& from, int count) {
        // In batches below the listening backlog, so that no connect waits for a SYN resend.
        constexpr int kBatch = 25;
        // Addresses are used in rotation: 300 connections over 75 addresses make 4 from each. The
        // loop waits after each 25, and after the last one when the count is no multiple of 25.
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->setProxy(QNetworkProxy::NoProxy);
            EXPECT_TRUE(socket->bind(QHostAddress(from[i % from.size()])));
            socket->connectToHost(host, port);
            m_sockets.push_back(std::move(socket));
            if ((i + 1) % kBatch == 0 || i + 1 == count) {
                EXPECT_TRUE(QTest::qWaitFor([this] { return settled(); }, 30'000))
                    << "connections still under way";
            }
        }
    }

    // Counts by the client's view of each socket, which changes only while the event loop runs, so
    // callers poll it inside a wait.
    int open() const {
        return int(std::count_if(m_sockets.begin(), m_sockets.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    }
    int size() const { return int(m_sockets.size()); }
    // Writes one byte on every connection still open: a head that trickles in.
    void trickle() {
        for (const auto& socket : m_sockets) {
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("G");
            }
        }
    }

private:
    // A connection the server has refused or closed counts as settled too; otherwise a batch that
    // goes over a cap would never finish waiting.
    bool settled() const {
        return std::all_of(m_sockets.begin(), m_sockets.end(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        });
    }

    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// A null ticket or proof leaves its header out altogether, which is how a test asks without one.
// An empty but non-null array would still send the header, with no value.
QByteArray getRequest(const QString& path, const QByteArray& ticket, const QByteArray& proof,
                      const QByteArray& method = "GET") {
    QByteArray text = method + ' ' + path.toLatin1() + " HTTP/1.1\r\nhost: peer\r\n";
    if (!ticket.isNull()) {
        text += "x-varnek-ticket: " + ticket + "\r\n";
    }
    if (!proof.isNull()) {
        text += "x-varnek-proof: " + proof + "\r\n";
    }
    return text + "\r\n";
}

class PeerLanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both caches get the same server key, so tickets signed by that server can be used at
        // either, and each has its own address in one subnet.
        holder = testing::openPeerCache(clock, server.publicKey(), {QStringLiteral("127.0.0.1")});
        fetcher = testing::openPeerCache(clock, server.publicKey(), {QStringLiteral("127.0.0.2")});
        ASSERT_TRUE(holder && fetcher && holder->serverAddress() && fetcher->serverAddress());
        sealed = testing::sealPeerPayload(Json{{"report", "held"}});
        hold(*holder, sealed);
    }

    // Resolving an inline descriptor is what puts the payload into the cache; no neighbour takes
    // part. A failed ASSERT here leaves only this helper, and the calling test goes on.
    void hold(PeerCache& cache, const SealedPeerPayload& payload) {
        auto task =
            cache.resolve(testing::inlineDescriptor(payload, kLanScope), kLanScope, holderKey);
        ASSERT_TRUE(testing::waitUntilReady(task));
        testing::resultOf(task);
    }

    // Claims that the target accepts as they stand, for tests to spoil one at a time. The counter
    // makes each call's nonce differ, so two tickets never collide by accident: the first is "1"
    // filled with dots to 16 bytes, then encoded. The expiry counts from the virtual clock, so a
    // ticket does not age while a test waits on sockets.
    nlohmann::ordered_json claims(const PeerCache& target, const QString& hash,
                                  qint64 aheadMs = 20'000) {
        return {{"hash", hash.toStdString()},
                {"target", target.peerId().toStdString()},
                {"recipient", catalogBase64(fetcherKey->publicKey()).toStdString()},
                {"nonce",
                 catalogBase64(QByteArray::number(++nonces).leftJustified(16, '.')).toStdString()},
                {"expiresAt", clock.nowMs() + aheadMs}};
    }
    QByteArray ticketOf(const nlohmann::ordered_json& ticketClaims) {
        return testing::signedToken(server, "varnek-peer+jwt", ticketClaims);
    }
    // The signature covers the ticket's own text, so a proof fits one ticket and has to be made
    // anew for each.
    QByteArray proofOf(const QByteArray& ticket, const Ed25519KeyPair& key) {
        return catalogBase64(key.sign(PeerCache::proofMessage(QString::fromLatin1(ticket))))
            .toLatin1();
    }
    // An empty path means the payload that SetUp() stored. The proof is made with the fetcher's
    // key, which is also the recipient that claims() names.
    LanAnswer ask(const QByteArray& ticket, const QString& from = QStringLiteral("127.0.0.2"),
                  const QString& path = {}) {
        return rawLanRequest(
            from, *holder->serverAddress(), holder->serverPort(),
            getRequest(path.isEmpty() ? QStringLiteral("/cache/") + sealed.hash : path, ticket,
                       proofOf(ticket, *fetcherKey)));
    }
    // Builds the descriptor whether or not that cache holds the payload, so the same helper serves
    // the test of a miss.
    Json heldAt(const PeerCache& at, const SealedPeerPayload& payload) {
        Json descriptor = testing::heldDescriptor(payload, kLanScope);
        descriptor["endpoint"] = {{"host", at.serverAddress()->toString().toStdString()},
                                  {"port", at.serverPort()}};
        descriptor["ticket"] = ticketOf(claims(at, payload.hash)).toStdString();
        return descriptor;
    }

    // Declared ahead of the caches that are opened with it, so it is destroyed after them.
    testing::VirtualClock clock;
    testing::Ed25519Signer server{QByteArray(32, '\x05')};
    std::shared_ptr<const Ed25519KeyPair> holderKey =
        std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    std::shared_ptr<const Ed25519KeyPair> fetcherKey =
        std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    std::shared_ptr<PeerCache> holder;
    std::shared_ptr<PeerCache> fetcher;
    SealedPeerPayload sealed;
    int nonces = 0;
};

TEST_F(PeerLanTest, NeighbourFetchesOverTheLanButNeverFromItself) {
    EXPECT_EQ(
        holder->announcement(true),
        QStringLiteral("seed:127.0.0.1:%1:%2").arg(holder->serverPort()).arg(holder->peerId()));
    EXPECT_EQ(holder->peerId().size(), 22);
    EXPECT_NE(holder->peerId(), fetcher->peerId());

    auto fetched = fetcher->resolve(heldAt(*holder, sealed), kLanScope, fetcherKey);
    ASSERT_TRUE(testing::waitUntilReady(fetched));
    EXPECT_EQ(testing::resultOf(fetched), (Json{{"report", "held"}}));
    // The fetched payload stays in the fetcher as an entry of its own.
    EXPECT_EQ(fetcher->entryCount(), 1);

    // Its own address and port: refused before anything is sent.
    const SealedPeerPayload other = testing::sealPeerPayload(Json{{"report", "other"}});
    // The payload is a new one, which the fetcher does not hold yet, so the refusal can only come
    // from the endpoint.
    auto own = fetcher->resolve(heldAt(*fetcher, other), kLanScope, fetcherKey);
    ASSERT_TRUE(testing::waitUntilReady(own));
    EXPECT_EQ(testing::failureOf(own), QStringLiteral("Cache endpoint"));

    // Its own address with another port is another installation.
    const auto sibling =
        testing::openPeerCache(clock, server.publicKey(), {QStringLiteral("127.0.0.2")});
    hold(*sibling, other);
    auto fromSibling = fetcher->resolve(heldAt(*sibling, other), kLanScope, fetcherKey);
    ASSERT_TRUE(testing::waitUntilReady(fromSibling));
    EXPECT_EQ(testing::resultOf(fromSibling), (Json{{"report", "other"}}));

    // A holder that does not have it answers 404: the fetch fails as a miss.
    const SealedPeerPayload missing = testing::sealPeerPayload(Json{{"report", "missing"}});
    auto miss = fetcher->resolve(heldAt(*holder, missing), kLanScope, fetcherKey);
    ASSERT_TRUE(testing::waitUntilReady(miss));
    EXPECT_EQ(testing::failureOf(miss), QStringLiteral("Cache miss"));
}

TEST_F(PeerLanTest, EndpointsOutsideTheSubnetOrPortRangeAreRefused) {
    // The port cases lie one step outside 1024 to 65535. A host of the wrong type fails as an
    // endpoint, while an endpoint that is not an object at all fails earlier, as "Cache peer".
    const struct {
        Json endpoint;
        const char* error;
    } cases[] = {
        {Json{{"host", "192.168.1.5"}, {"port", 4000}}, "Cache endpoint"},
        {Json{{"host", "127.0.0.1"}, {"port", 1023}}, "Cache endpoint"},
        {Json{{"host", "127.0.0.1"}, {"port", 65536}}, "Cache endpoint"},
        {Json{{"host", 7}, {"port", 4000}}, "Cache endpoint"},
        {Json("127.0.0.1:4000"), "Cache peer"},
    };
    for (const auto& [endpoint, error] : cases) {
        // Starts from a descriptor that would work and replaces one field, so that field alone
        // explains the failure.
        Json descriptor = heldAt(*holder, sealed);
        descriptor["endpoint"] = endpoint;
        auto task = fetcher->resolve(descriptor, kLanScope, fetcherKey);
        ASSERT_TRUE(testing::waitUntilReady(task));
        EXPECT_EQ(testing::failureOf(task), QString::fromLatin1(error)) << endpoint.dump();
    }
    Json longTicket = heldAt(*holder, sealed);
    longTicket["ticket"] = std::string(1'025, 'a');
    auto task = fetcher->resolve(longTicket, kLanScope, fetcherKey);
    ASSERT_TRUE(testing::waitUntilReady(task));
    EXPECT_EQ(testing::failureOf(task), QStringLiteral("Cache peer"));
}

TEST_F(PeerLanTest, AnAnswerHeadLongerThan16KiBIsAMissEvenInOneBurst) {
    // A null failure means that the fetch must succeed. The two sizes stand on either side of the
    // limit, which itself still passes.
    const struct {
        const char* what;
        qsizetype headBytes;  // blank line included
        const char* failure;
    } cases[] = {
        {"a head of 16 KiB", 16 * 1024, nullptr},
        {"a head one byte longer", 16 * 1024 + 1, "Cache miss"},
    };
    for (const auto& [what, headBytes, failure] : cases) {
        SCOPED_TRACE(what);
        // A separate payload for each case, so an entry kept from the first cannot answer the
        // second.
        const SealedPeerPayload payload = testing::sealPeerPayload(Json{{"report", what}});
        const QByteArray start =
            "HTTP/1.1 200 OK\r\ncontent-length: " + QByteArray::number(payload.payload.size()) +
            "\r\nx-padding: ";
        // The padding fills what the start and the 4 bytes of the blank line leave over, so the
        // head comes to exactly headBytes however many digits the content length has.
        const QByteArray answer =
            start + QByteArray(headBytes - start.size() - 4, 'p') + "\r\n\r\n" + payload.payload;
        // A peer that writes its whole answer at once when the request is in.
        QTcpServer peer;
        peer.setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(peer.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        QObject::connect(&peer, &QTcpServer::newConnection, [&peer, answer] {
            QTcpSocket* socket = peer.nextPendingConnection();
            // The request may arrive in several reads, so it is gathered in a buffer that the
            // handler shares between its calls. A GET has no body, so the blank line is its end.
            const auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QIODevice::readyRead, socket, [socket, request, answer] {
                *request += socket->readAll();
                if (request->endsWith("\r\n\r\n")) {
                    socket->write(answer);
                }
            });
        });
        Json descriptor = testing::heldDescriptor(payload, kLanScope);
        descriptor["endpoint"] = {{"host", "127.0.0.1"}, {"port", peer.serverPort()}};
        // Any text will do, since this peer answers without looking at the ticket.
        descriptor["ticket"] = "ticket";

        auto fetched = fetcher->resolve(descriptor, kLanScope, fetcherKey);
        ASSERT_TRUE(testing::waitUntilReady(fetched));
        if (failure) {
            EXPECT_EQ(testing::failureOf(fetched), QString::fromLatin1(failure));
        } else {
            EXPECT_EQ(testing::resultOf(fetched), (Json{{"report", what}}));
        }
    }
}

TEST_F(PeerLanTest, ServerAnswersOnlyWellFormedRequestsFromItsSubnet) {
    // One ticket serves all the refused requests and is then honoured below with 200, which shows
    // that a request answered 404 does not use it up.
    const QByteArray ticket = ticketOf(claims(*holder, sealed.hash));
    const QByteArray proof = proofOf(ticket, *fetcherKey);
    const QString path = QStringLiteral("/cache/") + sealed.hash;
    const struct {
        const char* what;
        QString from;
        QByteArray request;
    } notFound[] = {
        {"another subnet", QStringLiteral("127.0.1.1"), getRequest(path, ticket, proof)},
        {"a query", QStringLiteral("127.0.0.2"),
         getRequest(path + QStringLiteral("?x=1"), ticket, proof)},
        {"POST", QStringLiteral("127.0.0.2"), getRequest(path, ticket, proof, "POST")},
        {"another path", QStringLiteral("127.0.0.2"),
         getRequest(QStringLiteral("/store/") + sealed.hash, ticket, proof)},
        {"a malformed hash", QStringLiteral("127.0.0.2"),
         getRequest(QStringLiteral("/cache/abc"), ticket, proof)},
        {"an unknown hash", QStringLiteral("127.0.0.2"),
         getRequest(QStringLiteral("/cache/") + PeerCache::digest("unknown"), ticket, proof)},
        {"no ticket", QStringLiteral("127.0.0.2"), getRequest(path, QByteArray(), proof)},
        {"no proof", QStringLiteral("127.0.0.2"), getRequest(path, ticket, QByteArray())},
    };
    for (const auto& [what, from, request] : notFound) {
        EXPECT_EQ(
            rawLanRequest(from, *holder->serverAddress(), holder->serverPort(), request).status,
            404)
            << what;
    }
    const LanAnswer served = ask(ticket);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, sealed.payload);
    EXPECT_TRUE(served.head.contains("content-type: application/octet-stream"));
    EXPECT_TRUE(served.head.contains("cache-control: no-store"));
    EXPECT_TRUE(
        served.head.contains("content-length: " + QByteArray::number(sealed.payload.size())));
    // Each ticket is honoured once.
    EXPECT_EQ(ask(ticket).status, 403);
}

TEST_F(PeerLanTest, TicketsMustNameThisHolderThisHashAFreshNonceAndTheProver) {
    // Replaces one claim and signs afterwards, so the signature is good and only that claim can be
    // the cause of a refusal.
    const auto changed = [this](const char* key, nlohmann::ordered_json value) {
        nlohmann::ordered_json ticketClaims = claims(*holder, sealed.hash);
        ticketClaims[key] = std::move(value);
        return ticketOf(ticketClaims);
    };
    testing::Ed25519Signer rogue{QByteArray(32, '\x06')};
    // Nothing moves the clock during this test, so the limit can be tried to the millisecond:
    // 26,000 ahead is accepted and 26,001 is not, and an expiry equal to the present time has
    // already passed. For another recipient the ticket names the holder's key while ask() still
    // signs the proof with the fetcher's.
    const struct {
        const char* what;
        QByteArray ticket;
        int status;
    } cases[] = {
        {"expiring 26,000 ms ahead", ticketOf(claims(*holder, sealed.hash, 26'000)), 200},
        {"expiring 26,001 ms ahead", ticketOf(claims(*holder, sealed.hash, 26'001)), 403},
        {"expired", ticketOf(claims(*holder, sealed.hash, 0)), 403},
        {"another target", changed("target", fetcher->peerId().toStdString()), 403},
        {"another hash", changed("hash", PeerCache::digest("x").toStdString()), 403},
        {"a 21-character nonce", changed("nonce", std::string(21, 'n')), 403},
        {"another recipient",
         changed("recipient", catalogBase64(holderKey->publicKey()).toStdString()), 403},
        {"expiry as text", changed("expiresAt", std::to_string(clock.nowMs() + 1'000)), 403},
        {"signed by another key",
         testing::signedToken(rogue, "varnek-peer+jwt", claims(*holder, sealed.hash)), 403},
        {"1,025 characters", ticketOf(claims(*holder, sealed.hash)) + QByteArray(1'025, 'x'), 403},
    };
    for (const auto& [what, ticket, status] : cases) {
        EXPECT_EQ(ask(ticket).status, status) << what;
    }

    // The WebRTC holder asks for the offer's own nonce.
    nlohmann::ordered_json offered = claims(*holder, sealed.hash);
    const QByteArray ticket = ticketOf(offered);
    // Read from the claims that were signed, because another call of claims() would give a
    // different nonce.
    const QString offerId = QString::fromStdString(offered["nonce"].get<std::string>());
    // The wrong offer is tried first, with the same ticket as the right one: a mismatch must not
    // spend the ticket, or the second call would fail.
    auto wrongOffer = holder->authorized(sealed.hash, QString::fromLatin1(ticket),
                                         QString::fromLatin1(proofOf(ticket, *fetcherKey)),
                                         QStringLiteral("another-offer-id-0000"));
    ASSERT_TRUE(testing::waitUntilReady(wrongOffer));
    EXPECT_EQ(testing::resultOf(wrongOffer), std::nullopt);
    auto rightOffer =
        holder->authorized(sealed.hash, QString::fromLatin1(ticket),
                           QString::fromLatin1(proofOf(ticket, *fetcherKey)), offerId);
    ASSERT_TRUE(testing::waitUntilReady(rightOffer));
    EXPECT_EQ(testing::resultOf(rightOffer), sealed.payload);
}

TEST_F(PeerLanTest, AFourthConcurrentRequestIsNotServed) {
    // A payload larger than what the sockets buffer, for readers that read nothing:
    // the three answers stay in flight until their readers go.
    const SealedPeerPayload large =
        testing::sealPeerBytes(testing::incompressibleJson(6'000'000, 1));
    hold(*holder, large);
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < PeerCache::kMaxConcurrentServes; ++i) {
        const QByteArray ticket = ticketOf(claims(*holder, large.hash));
        auto socket = std::make_unique<QTcpSocket>();
        socket->setProxy(QNetworkProxy::NoProxy);
        // Together with the small receive buffer this stops the client from taking in the answer,
        // so the holder cannot finish sending it.
        socket->setReadBufferSize(1);
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4'096);
        socket->connectToHost(*holder->serverAddress(), holder->serverPort());
        ASSERT_TRUE(testing::eventually(
            [&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        socket->write(getRequest(QStringLiteral("/cache/") + large.hash, ticket,
                                 proofOf(ticket, *fetcherKey)));
        stalled.push_back(std::move(socket));
    }
    ASSERT_TRUE(testing::eventually(
        [&] { return holder->activeServes() == PeerCache::kMaxConcurrentServes; }));
    // The ticket is good and the payload is held, so only the full set of serves explains the 404.
    // The answer comes while the others are still in flight, so the request is not queued.
    EXPECT_EQ(ask(ticketOf(claims(*holder, sealed.hash))).status, 404);
    // Destroying the sockets closes their connections, and the holder then gives the places free
    // again.
    stalled.clear();
    ASSERT_TRUE(testing::eventually([&] { return holder->activeServes() == 0; }));
    EXPECT_EQ(ask(ticketOf(claims(*holder, sealed.hash))).status, 200);
}

TEST_F(PeerLanTest, IdleConnectionsAreCappedAndClosedAtTheHeadDeadlineWhileRequestsAreAnswered) {
    const QHostAddress host = *holder->serverAddress();
    const quint16 port = holder->serverPort();
    const auto lanAddresses = [](int first, int count) {
        QStringList addresses;
        for (int i = 0; i < count; ++i) {
            addresses << QStringLiteral("127.0.0.%1").arg(first + i);
        }
        return addresses;
    };
    {
        SCOPED_TRACE("300 from one neighbour");
        IdleConnections idle(host, port, {QStringLiteral("127.0.0.3")}, 300);
        // The connections over the cap have to be closed by the server, and exactly the permitted
        // number stays open.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return idle.open() == BoundedHttpServer::kMaxConnectionsPerAddress; }, 30'000))
            << idle.open() << " of " << idle.size() << " still open";
        // A request answered is also a pass of the server's loop over what came before it.
        const auto answered = [&] { return ask(ticketOf(claims(*holder, sealed.hash))).status; };
        EXPECT_EQ(answered(), 200);

        // A byte every 3 s does not keep a connection past the deadline of its head.
        for (qint64 at = 3'000; at < BoundedHttpServer::kHeadLimitMs; at += 3'000) {
            idle.trickle();
            // Answering this request lets the server read the trickled bytes before the clock
            // moves on.
            EXPECT_EQ(answered(), 200);
            clock.advance(3'000);
        }
        // Counts on three passes of the loop above: 9,000 + limit - 9,001 leaves the clock 1 ms
        // short of the deadline, and the next advance(1) lands on it. If the limit changes so that
        // the loop runs more or fewer times, the 9,001 has to change with it.
        clock.advance(BoundedHttpServer::kHeadLimitMs - 9'001);
        EXPECT_EQ(answered(), 200);
        EXPECT_EQ(idle.open(), BoundedHttpServer::kMaxConnectionsPerAddress) << "closed early";
        clock.advance(1);
        EXPECT_TRUE(testing::eventually([&] { return idle.open() == 0; }))
            << idle.open() << " still open after the deadline";
    }
    {
        SCOPED_TRACE("300 from 75 neighbours");
        IdleConnections idle(host, port, lanAddresses(10, 75), 300);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return idle.open() == BoundedHttpServer::kMaxConnections; }, 30'000))
            << idle.open() << " of " << idle.size() << " still open";
        // Full: a request is refused at once, not queued.
        EXPECT_EQ(ask(ticketOf(claims(*holder, sealed.hash))).status, 0);
        clock.advance(BoundedHttpServer::kHeadLimitMs);
        EXPECT_TRUE(testing::eventually([&] { return idle.open() == 0; }))
            << idle.open() << " still open after the deadline";
        EXPECT_EQ(ask(ticketOf(claims(*holder, sealed.hash))).status, 200);
    }
}

}  // namespace
}  // namespace varnek
