/*
 * Moves one encrypted cache payload between two installations over a WebRTC data channel, with a
 * caller-supplied signal function carrying the descriptions. The requester sends an offer, waits
 * for the answer and the open channel, sends its request as text and collects binary blocks until
 * the expected size is reached. The holder answers the offer, hands the first message to a
 * detached send and keeps the connection until that send is done or times out. Both run as static
 * coroutines over one shared block with the clock, the factory and the two counters.
 */
#include "services/peers/rtc/rtc_peer_transfers.h"

#include <QScopeGuard>

#include "async/unawaited_task.h"
#include "io/format_error.h"
#include "net/http_errors.h"
#include "services/feed/feed_limits.h"
#include "services/peers/rtc/rtc_description.h"
#include "services/peers/rtc/rtc_peer_request.h"

namespace varnek {

namespace {

// A fetch opens its channel under this label and an accept closes channels with any other, so both
// installations must use the same text.
const QString kCacheChannelLabel = QStringLiteral("varnek-cache-v1");
constexpr int kMaxTransfersEachWay = 2;
// The sender cuts at this size and the receiver refuses anything larger, so raising it for senders
// alone breaks transfers: 40,000 bytes travel as 16,384, 16,384 and 7,232.
constexpr qsizetype kCacheBlockBytes = 16'384;
constexpr quint64 kSendHighWater = 262'144;
constexpr qint64 kSendPollMs = 8;
constexpr qint64 kSendDeadlineMs = 3'000;
constexpr qint64 kSendLingerMs = 180;
// A fetch has four timed waits, for gathering, answer, opening and blocks: 1,400 + 8,000 + 3,000 +
// 4,000 ms, 16.4 s at most. Its other steps are not timed here.
constexpr qint64 kAnswerWaitMs = 8'000;
constexpr qint64 kChannelOpenWaitMs = 3'000;
constexpr qint64 kBlocksWaitMs = 4'000;
constexpr qint64 kHolderWaitMs = 10'000;
constexpr qint64 kGatherWaitMs = 1'400;

struct OfferFields {
    QString id;
    qint64 until;
};

// The id and expiry of an offer or "peer_offer" record when both have their types.
std::optional<OfferFields> offerFields(const nlohmann::json& offer) {
    if (!offer.is_object()) {
        return std::nullopt;
    }
    const auto id = offer.find("id");
    const auto until = offer.find("until");
    if (id == offer.end() || !id->is_string() || until == offer.end() ||
        !until->is_number_integer()) {
        return std::nullopt;
    }
    return OfferFields{QString::fromStdString(id->get<std::string>()), until->get<qint64>()};
}

nlohmann::ordered_json signalMessage(const char* type, const QString& id) {
    nlohmann::ordered_json message;
    message["type"] = type;
    message["id"] = id.toStdString();
    return message;
}

QCoro::Task<void> declineQuietly(PeerSignal signal, QString id) {
    try {
        co_await signal(signalMessage("decline", id));
    } catch (...) {
        // The requester gives up on its own when no answer comes.
    }
}

// The reference holds only until the next suspension, during which the channel may be destroyed,
// so callers ask again after a wait instead of storing it.
RtcDataChannel& liveChannel(const QPointer<RtcDataChannel>& channel) {
    if (channel.isNull()) {
        throw RtcUnavailable("WebRTC connection disposed");
    }
    return *channel;
}

}  // namespace

// The clock is kept as a plain pointer and must outlive each running transfer, which holds only
// the shared block.
RtcPeerTransfers::RtcPeerTransfers(Clock& clock, PeerConnectionFactory factory)
    : m_shared(std::make_shared<Shared>(Shared{&clock, std::move(factory)})) {}

PeerConnectionFactory RtcPeerTransfers::defaultFactory() {
    return [](const std::vector<RtcIceServer>& servers) { return PeerConnection::create(servers); };
}

QCoro::Task<QByteArray> RtcPeerTransfers::fetch(nlohmann::json offer, qint64 expectedBytes,
                                                nlohmann::ordered_json request, PeerSignal signal) {
    return runFetch(m_shared, std::move(offer), expectedBytes, std::move(request),
                    std::move(signal));
}

QCoro::Task<void> RtcPeerTransfers::accept(nlohmann::json record, PeerSignal signal,
                                           PeerAuthoriser authorize) {
    return runAccept(m_shared, std::move(record), std::move(signal), std::move(authorize));
}

std::unique_ptr<PeerConnection> RtcPeerTransfers::create(Shared& shared,
                                                         const nlohmann::json& ice) {
    const auto found = ice.is_object() ? ice.find("ice") : ice.end();
    return shared.factory(
        rtc_ice_servers::validated(found != ice.end() ? *found : nlohmann::json()));
}

// Checks the state first, since a channel that is already open may not signal again. Otherwise the
// result settles on opening, or fails when the channel is destroyed, so that no waiter hangs.
std::shared_ptr<Deferred<bool>> RtcPeerTransfers::open(RtcDataChannel& channel) {
    auto opened = Deferred<bool>::create();
    if (channel.isOpen()) {
        opened->resolve(true);
        return opened;
    }
    QObject::connect(&channel, &RtcDataChannel::opened, &channel,
                     [opened] { opened->resolve(true); });
    QObject::connect(&channel, &QObject::destroyed, [opened] {
        opened->fail(std::make_exception_ptr(RtcUnavailable("WebRTC connection disposed")));
    });
    return opened;
}

QCoro::Task<QString> RtcPeerTransfers::gather(Clock& clock, PeerConnection& connection,
                                              QString type, QString sdp) {
    auto collected = std::make_shared<QStringList>();
    auto complete = Deferred<bool>::create();
    // Serves as the context of both connections, so they are cut when this frame ends and no later
    // candidate reaches it.
    const QObject listening;
    QObject::connect(&connection, &PeerConnection::iceCandidate, &listening,
                     [collected](const QString& candidate) {
                         // Candidates become description lines, "candidate:1 ..." turning into
                         // "a=candidate:1 ..."; repeats, other strings and those beyond the limit
                         // are dropped.
                         const QString line = QStringLiteral("a=") + candidate;
                         if (candidate.startsWith(QLatin1String("candidate:")) &&
                             collected->size() < rtc_description::kMaxCollectedCandidates &&
                             !collected->contains(line)) {
                             collected->append(line);
                         }
                     });
    QObject::connect(&connection, &PeerConnection::gatheringCompleted, &listening,
                     [complete] { complete->resolve(true); });

    // The slots are connected first because setting the local description can start gathering and
    // report candidates before the wait is over.
    co_await connection.setLocalDescription(type, sdp);
    if (!connection.isGatheringComplete()) {
        try {
            co_await feed_limits::within(clock, kGatherWaitMs, QStringLiteral("WebRTC gathering"),
                                         complete->wait());
        } catch (const HttpTimeoutError&) {
            // Whatever was gathered by now is offered.
        }
    }
    // Lets the wait that a time-out left behind finish.
    complete->resolve(true);
    co_return rtc_description::bounded(sdp, *collected, connection.localDescription());
}

QCoro::Task<QByteArray> RtcPeerTransfers::runFetch(std::shared_ptr<Shared> shared,
                                                   nlohmann::json offer, qint64 expectedBytes,
                                                   nlohmann::ordered_json request,
                                                   PeerSignal signal) {
    const std::optional<OfferFields> fields = offerFields(offer);
    // An offer is dead from its expiry on: one valid until 1,000 is refused at 1,000. The limit is
    // checked before counting, so a third parallel fetch fails without touching the counter.
    if (shared->outgoing >= kMaxTransfersEachWay || !fields ||
        shared->clock->nowMs() >= fields->until) {
        throw FormatError("Unavailable WebRTC offer");
    }
    ++shared->outgoing;
    const auto uncount = qScopeGuard([shared] { --shared->outgoing; });
    Clock& clock = *shared->clock;

    // Declared after the guard: disposed before the transfer is uncounted.
    const std::unique_ptr<PeerConnection> connection = create(*shared, offer);
    const QPointer<RtcDataChannel> channel = connection->createDataChannel(kCacheChannelLabel);
    const std::shared_ptr<Deferred<bool>> opened = open(*channel);

    struct Receipt {
        QByteArray buffer;
        qsizetype received = 0;
    };
    auto receipt = std::make_shared<Receipt>(Receipt{QByteArray(expectedBytes, Qt::Uninitialized)});
    auto finished = Deferred<QByteArray>::create();
    const auto refuse = [finished] {
        finished->fail(std::make_exception_ptr(FormatError("Invalid WebRTC cache block")));
    };
    QObject::connect(
        channel, &RtcDataChannel::binaryReceived, channel,
        [receipt, finished, refuse](const QByteArray& block) {
            if (finished->isSettled()) {
                return;
            }
            // Room left for the next block: with 40,000 bytes expected and 32,768 received it is
            // 7,232, so a block of 7,233 is refused whole rather than cut.
            const qsizetype left = receipt->buffer.size() - receipt->received;
            if (block.isEmpty() || block.size() > kCacheBlockBytes || block.size() > left) {
                refuse();
                return;
            }
            std::copy(block.begin(), block.end(), receipt->buffer.begin() + receipt->received);
            receipt->received += block.size();
            if (receipt->received == receipt->buffer.size()) {
                finished->resolve(receipt->buffer);
            }
        });
    // The holder sends text only to report a miss, so any text ends the fetch without waiting for
    // the time-out.
    QObject::connect(channel, &RtcDataChannel::textReceived, channel,
                     [finished, refuse](const QString&) {
                         if (!finished->isSettled()) {
                             refuse();
                         }
                     });
    QObject::connect(channel, &QObject::destroyed, [finished] {
        finished->fail(std::make_exception_ptr(RtcUnavailable("WebRTC connection disposed")));
    });

    const QString offerSdp = co_await connection->createOffer();
    nlohmann::ordered_json message = signalMessage("offer", fields->id);
    message["sdp"] =
        (co_await gather(clock, *connection, QStringLiteral("offer"), offerSdp)).toStdString();
    // The signal call both delivers the offer and yields the holder's answer, so the time-out
    // covers the whole round trip.
    const std::optional<nlohmann::json> answer = co_await feed_limits::within(
        clock, kAnswerWaitMs, QStringLiteral("WebRTC answer"), signal(std::move(message)));
    // The empty iterator is never compared: the test below stops at a missing or non-object answer
    // first, as comparing iterators of different JSON values throws.
    const auto answerSdp =
        answer && answer->is_object() ? answer->find("sdp") : nlohmann::json::const_iterator();
    if (!answer || !answer->is_object() || answerSdp == answer->end() || !answerSdp->is_string()) {
        throw FormatError("WebRTC answer unavailable");
    }
    co_await connection->setRemoteDescription(
        QStringLiteral("answer"), QString::fromStdString(answerSdp->get<std::string>()));
    co_await feed_limits::within(clock, kChannelOpenWaitMs, QStringLiteral("WebRTC channel open"),
                                 opened->wait());

    // Sent as text because the holder's reader refuses binary, and it must stay within kMaxText
    // characters there. The channel is looked up anew, as it may have gone during the waits.
    liveChannel(channel).sendText(QString::fromStdString(request.dump()));
    QByteArray payload = co_await feed_limits::within(
        clock, kBlocksWaitMs, QStringLiteral("WebRTC cache blocks"), finished->wait());
    co_return payload;
}

QCoro::Task<void> RtcPeerTransfers::runAccept(std::shared_ptr<Shared> shared, nlohmann::json record,
                                              PeerSignal signal, PeerAuthoriser authorize) {
    const std::optional<OfferFields> fields = offerFields(record);
    // The iterator points into record, which this coroutine owns by value, so it stays valid
    // across the waits below.
    const auto sdp = fields ? record.find("sdp") : record.end();
    // A malformed or expired record is dropped without a decline; only what goes wrong after this
    // point is signalled.
    if (!fields || shared->clock->nowMs() >= fields->until || sdp == record.end() ||
        !sdp->is_string()) {
        co_return;
    }
    const QString offerId = fields->id;
    if (shared->incoming >= kMaxTransfersEachWay) {
        co_await declineQuietly(signal, offerId);
        co_return;
    }
    ++shared->incoming;
    const auto uncount = qScopeGuard([shared] { --shared->incoming; });
    Clock& clock = *shared->clock;

    std::unique_ptr<PeerConnection> connection;
    auto done = Deferred<bool>::create();
    // A catch handler cannot contain co_await, so the failure is noted here and declined after the
    // try block.
    bool failed = false;
    try {
        connection = create(*shared, record);
        // Shared by all channels of this connection, so a second channel with the right label does
        // not get a second request served.
        auto served = std::make_shared<bool>(false);
        QObject::connect(
            connection.get(), &PeerConnection::dataChannel, connection.get(),
            [shared, offerId, authorize, done, served](RtcDataChannel* channel) {
                if (channel->label() != kCacheChannelLabel) {
                    channel->close();
                    return;
                }
                // One request per accepted offer; whatever follows it is ignored.
                const auto serveFirst =
                    [shared, offerId, authorize, done, served,
                     target = QPointer<RtcDataChannel>(channel)](ChannelMessage message) {
                        // Sets the flag and reads its old value in one step; a first message that
                        // turns out invalid uses up the request too.
                        if (std::exchange(*served, true)) {
                            return;
                        }
                        // The inner coroutine takes the task and the marker as parameters, not
                        // captures: the closure is gone after the call, while parameters live in
                        // the frame. The marker is resolved even after a miss, since send()
                        // handles a refused request itself.
                        startUnawaited(
                            QStringLiteral("peer transfer send"),
                            [](QCoro::Task<void> sending,
                               std::shared_ptr<Deferred<bool>> marks) -> QCoro::Task<void> {
                                co_await sending;
                                marks->resolve(true);
                            }(send(shared, target, offerId, std::move(message), authorize), done));
                    };
                QObject::connect(channel, &RtcDataChannel::textReceived, channel,
                                 [serveFirst](const QString& text) { serveFirst(text); });
                QObject::connect(channel, &RtcDataChannel::binaryReceived, channel,
                                 [serveFirst](const QByteArray& bytes) { serveFirst(bytes); });
            });

        co_await connection->setRemoteDescription(QStringLiteral("offer"),
                                                  QString::fromStdString(sdp->get<std::string>()));
        const QString answerSdp = co_await connection->createAnswer();
        nlohmann::ordered_json message = signalMessage("answer", offerId);
        message["sdp"] = (co_await gather(clock, *connection, QStringLiteral("answer"), answerSdp))
                             .toStdString();
        const std::optional<nlohmann::json> reply = co_await signal(std::move(message));
        const auto accepted = reply && reply->is_object() ? reply->find("accepted")
                                                          : nlohmann::json::const_iterator();
        // Anything but a true "accepted" skips the wait and closes the connection without a
        // decline, since nothing failed.
        if (reply && reply->is_object() && accepted != reply->end() && accepted->is_boolean() &&
            accepted->get<bool>()) {
            co_await feed_limits::within(clock, kHolderWaitMs, QStringLiteral("WebRTC holder"),
                                         done->wait());
        }
    } catch (...) {
        failed = true;
    }
    // Lets the wait that a time-out left behind finish.
    done->resolve(true);
    if (failed) {
        co_await declineQuietly(signal, offerId);
    }
    connection.reset();
}

QCoro::Task<void> RtcPeerTransfers::send(std::shared_ptr<Shared> shared,
                                         QPointer<RtcDataChannel> channel, QString offerId,
                                         ChannelMessage first, PeerAuthoriser authorize) {
    Clock& clock = *shared->clock;
    const qint64 deadline = clock.monotonicMs() + kSendDeadlineMs;
    bool failed = false;
    try {
        const nlohmann::json request = rtc_peer_request::read(first);
        const std::optional<QByteArray> payload = co_await authorize(offerId, request);
        if (!payload) {
            throw FormatError("Peer ticket denied");
        }
        for (qsizetype offset = 0; offset < payload->size(); offset += kCacheBlockBytes) {
            // Waits while 16 full blocks or more are queued, looking the channel up again after
            // each 8 ms sleep because it may be destroyed meanwhile. Within the loop the deadline
            // matters only while the buffer is full.
            while (liveChannel(channel).bufferedAmount() >= kSendHighWater) {
                if (clock.monotonicMs() >= deadline) {
                    throw HttpTimeoutError(QStringLiteral("WebRTC send buffer"));
                }
                co_await clock.sleep(kSendPollMs);
            }
            liveChannel(channel).sendBinary(payload->mid(offset, kCacheBlockBytes));
        }
    } catch (...) {
        failed = true;
    }
    // The miss may also follow blocks already sent; the requester then refuses the partial
    // payload.
    if (failed && !channel.isNull()) {
        try {
            channel->sendText(QStringLiteral("miss"));
        } catch (const RtcUnavailable&) {
            // The requester runs into its own time-out.
        }
    }
    // The connection is torn down once this returns, dropping whatever it still
    // holds: the last blocks or the miss would never reach the requester.
    while (!channel.isNull() && channel->bufferedAmount() > 0 && clock.monotonicMs() < deadline) {
        co_await clock.sleep(kSendPollMs);
    }
    // An empty buffer means the bytes were handed to the transport, not that they arrived, so the
    // connection stays up a little longer.
    co_await clock.sleep(kSendLingerMs);
}

}  // namespace varnek
