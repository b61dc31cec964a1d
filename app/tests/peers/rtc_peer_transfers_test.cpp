/*
 * Runs RtcPeerTransfers on both sides of a transfer: fetch() makes a WebRTC offer and sends a
 * request over the data channel, and accept() answers the offer and sends the payload in blocks or
 * a miss. RtcSignalBroker carries the offer and answer between them, records what the holder sends
 * and asks a callback for the payload. The fixture's time-outs run on a virtual clock, so the
 * tests have to move it before a holder ends its pause after a transfer. TearDown checks that both
 * sides have given back their transfer counts.
 */
#include <gtest/gtest.h>

#include <QChildEvent>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

#include "clock/clock.h"
#include "io/format_error.h"
#include "net/http_errors.h"
#include "services/peers/rtc/peer_connection.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "support/servers/rtc_signal_broker.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::resultOf;
using testing::RtcSignalBroker;
using testing::waitUntilReady;

using testing::kTransferWaitMs;
const QString kOfferId = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA");

// Adding i / 251 keeps the pattern from repeating every 256 bytes. Without it all blocks of 16,384
// bytes would start alike; with it byte 0 is 0 and byte 16,384 is 65, so blocks that are swapped
// or sent twice show in a comparison.
QByteArray payloadOf(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    }
    return bytes;
}

// The keys keep this order when dumped. With an empty ticket the text has 36 characters, from
// which the length test works out its ticket.
ordered_json requestFor(const std::string& ticket) {
    ordered_json request;
    request["hash"] = "h";
    request["ticket"] = ticket;
    request["proof"] = "p";
    return request;
}

// The task has to be ready already. Success is turned into a text too, so a transfer that should
// have failed shows up as a plain mismatch.
template <typename T>
QString failureOf(QCoro::Task<T>& task) {
    try {
        resultOf(task);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("succeeded");
}

// Counts the binary blocks that reach the data channels a connection makes.
class BlockCounter : public QObject {
public:
    // Adds up over all connections until a test sets it back to 0.
    int blocks = 0;

    // The connections report to this object, so it has to outlive them; the fixture declares it
    // before the requester for that reason.
    PeerConnectionFactory factory() {
        return [this](const std::vector<RtcIceServer>& servers) {
            std::unique_ptr<PeerConnection> connection = PeerConnection::create(servers);
            connection->installEventFilter(this);
            return connection;
        };
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being built; its signals are there once the loop runs again.
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            // The QPointer turns null if the child is deleted before the queued call runs, and the
            // cast then gives null as well. Children that are not data channels are passed over in
            // the same way.
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto* channel = qobject_cast<RtcDataChannel*>(child.data())) {
                        connect(channel, &RtcDataChannel::binaryReceived, this,
                                [this] { ++blocks; });
                    }
                },
                Qt::QueuedConnection);
        }
        // False lets the event go on to the connection, which is watched and not changed.
        return false;
    }
};

// Two installations in one process: a requester and a holder of one payload. Their
// time-outs run on a virtual clock, so a loaded machine cannot make a transfer that
// is on its way time out: the tests wait on what the peers tell each other.
class RtcPeerTransfersTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the broker goes before the holder and the payload
    // it refers to, and the clock goes last.
    testing::VirtualClock clock;
    BlockCounter counter;
    RtcPeerTransfers requester{clock, counter.factory()};
    RtcPeerTransfers holder{clock};
    // Exactly one full block. The broker's callback reads this member at each request, so a test
    // can change the payload between transfers.
    QByteArray held = payloadOf(16'384);
    std::vector<std::pair<QString, json>> authorized;
    RtcSignalBroker broker{clock, holder, [this](QString offerId, json request) {
                               authorized.emplace_back(offerId, request);
                               return answerWith(held);
                           }};

    // A coroutine keeps its parameters in its own frame, so the payload taken by value stays valid
    // even if the test changes the held one meanwhile.
    static QCoro::Task<std::optional<QByteArray>> answerWith(QByteArray payload) {
        co_return payload;
    }

    // The caller states the size it expects, and the broker plays both the offering server and the
    // requester's signalling.
    QCoro::Task<QByteArray> fetch(const QString& id, qint64 bytes,
                                  ordered_json request = requestFor("t")) {
        return requester.fetch(broker.offer(id), bytes, std::move(request), broker.requester());
    }

    // Runs the loop until every accept through `on` has ended, passing the holders' pauses.
    ::testing::AssertionResult acceptsEnd(const RtcSignalBroker& on) {
        return testing::passingHolderPauses(clock, [&] { return on.acceptsRunning() == 0; });
    }

    void TearDown() override {
        // Every transfer ends and gives back its count.
        EXPECT_TRUE(acceptsEnd(broker));
        EXPECT_EQ(requester.outgoing(), 0);
        EXPECT_EQ(holder.incoming(), 0);
        // Whatever a failed wait left under way runs out of time, so no connection plays on.
        EXPECT_TRUE(testing::runningOutOfTime(
            clock, [&] { return requester.outgoing() == 0 && holder.incoming() == 0; }));
    }
};

TEST_F(RtcPeerTransfersTest, HandsOverPayloadsInBlocksOfSixteenKibibytes) {
    QCoro::Task<QByteArray> one = fetch(kOfferId, held.size());
    ASSERT_TRUE(waitUntilReady(one, kTransferWaitMs));
    EXPECT_EQ(resultOf(one), held);
    EXPECT_EQ(counter.blocks, 1);
    ASSERT_EQ(authorized.size(), 1U);
    EXPECT_EQ(authorized[0].first, kOfferId);
    EXPECT_EQ(authorized[0].second, (json{{"hash", "h"}, {"ticket", "t"}, {"proof", "p"}}));

    // One byte more than a block, so a second block with a single byte has to follow.
    held = payloadOf(16'385);
    counter.blocks = 0;
    QCoro::Task<QByteArray> two = fetch(QStringLiteral("BBBBBBBBBBBBBBBBBBBBBB"), held.size());
    ASSERT_TRUE(waitUntilReady(two, kTransferWaitMs));
    EXPECT_EQ(resultOf(two), held);
    EXPECT_EQ(counter.blocks, 2);
    // One message for each of the two fetches, and both are answers, so nothing was declined on
    // the way.
    EXPECT_EQ(broker.holderMessages().size(), 2U);
    for (const ordered_json& message : broker.holderMessages()) {
        EXPECT_EQ(message.at("type"), "answer");
        EXPECT_TRUE(message.at("sdp").get<std::string>().ends_with("\r\na=end-of-candidates\r\n"));
    }
}

TEST_F(RtcPeerTransfersTest, RefusesAThirdTransferEachWay) {
    // A fetch starts running when it is called, so the first two already hold their places when
    // the third asks. The third is refused before the event loop has run at all.
    QCoro::Task<QByteArray> first = fetch(QStringLiteral("first"), held.size());
    QCoro::Task<QByteArray> second = fetch(QStringLiteral("second"), held.size());
    QCoro::Task<QByteArray> third = fetch(QStringLiteral("third"), held.size());
    ASSERT_TRUE(third.isReady());
    EXPECT_EQ(failureOf(third), "Unavailable WebRTC offer");
    EXPECT_EQ(requester.outgoing(), 2);

    // Both offers reach the holder; a third record then is declined without a connection.
    ASSERT_TRUE(testing::eventually([&] { return holder.incoming() == 2; }, kTransferWaitMs));
    // This record goes straight to the holder because the requester would not send a third. Its
    // short SDP and empty callback are enough, as the holder declines before it needs either.
    json record = broker.offer(QStringLiteral("extra"));
    record["type"] = "peer_offer";
    record["sdp"] = "v=0";
    QCoro::Task<void> declined = holder.accept(record, broker.holder(), {});
    ASSERT_TRUE(waitUntilReady(declined));
    ASSERT_FALSE(broker.holderMessages().empty());
    EXPECT_EQ(broker.holderMessages().back(), (ordered_json{{"type", "decline"}, {"id", "extra"}}));

    // The refusals must not disturb the two transfers that were already under way.
    ASSERT_TRUE(waitUntilReady(first, kTransferWaitMs));
    ASSERT_TRUE(waitUntilReady(second, kTransferWaitMs));
    EXPECT_EQ(resultOf(first), held);
    EXPECT_EQ(resultOf(second), held);
}

TEST_F(RtcPeerTransfersTest, IgnoresOffersThatAreOverOrMalformed) {
    json expired = broker.offer(kOfferId);
    // An offer is over as soon as the clock reaches its end, so an end equal to the present time
    // is already too late.
    expired["until"] = clock.nowMs();
    json textUntil = broker.offer(kOfferId);
    textUntil["until"] = "later";
    json numericId = broker.offer(kOfferId);
    numericId["id"] = 7;
    for (const json& offer : {expired, textUntil, numericId}) {
        QCoro::Task<QByteArray> fetching =
            requester.fetch(offer, 20, requestFor("t"), broker.requester());
        ASSERT_TRUE(fetching.isReady());
        EXPECT_EQ(failureOf(fetching), "Unavailable WebRTC offer");
        json record = offer;
        record["sdp"] = "v=0";
        QCoro::Task<void> accepting = holder.accept(record, broker.holder(), {});
        // Being ready without the event loop having run shows that the holder drops such a record
        // at once. No decline goes out either, unlike when the holder is full.
        EXPECT_TRUE(accepting.isReady());
    }
    json noSdp = broker.offer(kOfferId);
    QCoro::Task<void> accepting = holder.accept(noSdp, broker.holder(), {});
    EXPECT_TRUE(accepting.isReady());
    EXPECT_TRUE(broker.holderMessages().empty());

    // The offer is otherwise valid, so the failure carries the text of the ICE check and not the
    // general one.
    json badIce = broker.offer(kOfferId);
    badIce["ice"] = json::array();
    QCoro::Task<QByteArray> fetching =
        requester.fetch(badIce, 20, requestFor("t"), broker.requester());
    ASSERT_TRUE(fetching.isReady());
    EXPECT_EQ(failureOf(fetching), "WebRTC ICE configuration");
}

TEST_F(RtcPeerTransfersTest, HolderAnswersMissToRequestsItCannotRead) {
    // 1,501 - 36 gives a ticket of 1,465 characters and a request one character over what the
    // holder reads.
    const std::string longTicket(1'501 - requestFor("").dump().size(), 't');
    ASSERT_EQ(requestFor(longTicket).dump().size(), 1'501U);
    ordered_json notAnObject = ordered_json::array({"hash", "ticket"});
    for (const ordered_json& request : {requestFor(longTicket), notAnObject}) {
        SCOPED_TRACE(request.dump().substr(0, 40));
        // The size serves as an offer id: 3 for the object and 2 for the array, so the two rounds
        // do not share one.
        QCoro::Task<QByteArray> fetching =
            fetch(QString::number(request.size()), held.size(), request);
        ASSERT_TRUE(waitUntilReady(fetching, kTransferWaitMs));
        EXPECT_EQ(failureOf(fetching), "Invalid WebRTC cache block");
        // The holder keeps its connection after the miss until the clock says it has
        // drained: closing at once could drop the miss and leave the requester waiting.
        EXPECT_EQ(broker.acceptsRunning(), 1);
        EXPECT_TRUE(acceptsEnd(broker));
    }
    // Neither request got as far as the callback; the holder answered both by itself.
    EXPECT_TRUE(authorized.empty());

    // One character less reaches the authoriser, which refuses it.
    held.clear();
    // The inner lambda captures nothing, so its coroutine does not depend on the lambda object,
    // which is gone once the call returns.
    RtcSignalBroker refusing{clock, holder, [](QString, json) {
                                 return []() -> QCoro::Task<std::optional<QByteArray>> {
                                     co_return std::nullopt;
                                 }();
                             }};
    QCoro::Task<QByteArray> denied = requester.fetch(
        refusing.offer(kOfferId), 20, requestFor(longTicket.substr(1)), refusing.requester());
    ASSERT_TRUE(waitUntilReady(denied, kTransferWaitMs));
    // The requester sees the same failure whether the request was unreadable or refused.
    EXPECT_EQ(failureOf(denied), "Invalid WebRTC cache block");
    EXPECT_EQ(refusing.acceptsRunning(), 1);
    // TearDown waits only for the fixture's broker, so this one's accepts have to end here, before
    // it is destroyed.
    EXPECT_TRUE(acceptsEnd(refusing));
}

TEST_F(RtcPeerTransfersTest, HolderNotToldToConnectEndsAtOnceWithoutDeclining) {
    // A requester's real offer, made by hand so that nobody waits on the other side.
    std::unique_ptr<PeerConnection> offerer = PeerConnection::create({});
    // The channel has to exist before the offer is created, or the SDP would have no section for
    // data channels.
    offerer->createDataChannel(QStringLiteral("varnek-cache-v1"));
    QCoro::Task<QString> offerSdp = offerer->createOffer();
    ASSERT_TRUE(waitUntilReady(offerSdp, kTransferWaitMs));
    json record = broker.offer(kOfferId);
    record["type"] = "peer_offer";
    record["sdp"] = resultOf(offerSdp).toStdString();

    // The holder still sends its answer, but the broker then tells it not to go on.
    broker.setAccept(false);
    QCoro::Task<void> accepting = holder.accept(record, broker.holder(), {});
    // The clock stands still: a holder waiting for a connecting requester would never end.
    ASSERT_TRUE(waitUntilReady(accepting));
    // The answer is the only message, so ending this way adds no decline.
    ASSERT_EQ(broker.holderMessages().size(), 1U);
    EXPECT_EQ(broker.holderMessages()[0].at("type"), "answer");
    EXPECT_EQ(holder.incoming(), 0);
}

TEST(RtcPeerTransfersUnavailable, FetchFailsAtOnceAndAcceptDeclines) {
    // Asks for an element that does not exist, so making a connection fails on both sides. Nothing
    // gets as far as waiting, which is why the system clock will do here.
    const PeerConnectionFactory missing = [](const std::vector<RtcIceServer>& servers) {
        return PeerConnection::create(servers, "varnek-no-such-element");
    };
    RtcPeerTransfers requester{Clock::system(), missing};
    RtcPeerTransfers holder{Clock::system(), missing};
    RtcSignalBroker broker{Clock::system(), holder, {}};

    QCoro::Task<QByteArray> fetching =
        requester.fetch(broker.offer(kOfferId), 20, requestFor("t"), broker.requester());
    ASSERT_TRUE(fetching.isReady());
    EXPECT_EQ(failureOf(fetching), "WebRTC unavailable");
    // The failed fetch must give back its place, or two such failures would block all later ones.
    EXPECT_EQ(requester.outgoing(), 0);

    json record = broker.offer(kOfferId);
    record["type"] = "peer_offer";
    record["sdp"] = "v=0";
    QCoro::Task<void> accepting = holder.accept(record, broker.holder(), {});
    // The offer itself is well-formed, so unlike a malformed one it gets a decline, and the other
    // side need not wait for a time-out.
    ASSERT_TRUE(waitUntilReady(accepting));
    ASSERT_EQ(broker.holderMessages().size(), 1U);
    EXPECT_EQ(broker.holderMessages()[0],
              (ordered_json{{"type", "decline"}, {"id", kOfferId.toStdString()}}));
    EXPECT_EQ(holder.incoming(), 0);
}

}  // namespace
}  // namespace varnek
