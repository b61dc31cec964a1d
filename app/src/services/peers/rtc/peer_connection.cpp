/*
 * Runs a WebRTC connection for data channels on a GStreamer pipeline and turns GStreamer's
 * callbacks into Qt signals and awaited results. Callbacks arrive on GStreamer's threads, take
 * copies or references of what they need, and post it through a shared bridge, so the maps of
 * channels and pending requests are not touched from those threads. Each SDP request stores an
 * outcome under an id and gives the element a promise; the promise's reply travels back through
 * the bridge and settles that outcome. Disposal cuts the bridge first, so later callbacks do
 * nothing, and requests still waiting fail.
 */
#include "services/peers/rtc/peer_connection.h"

#include <QMetaObject>
#include <QUrl>

#include <mutex>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace varnek {

// What GStreamer's threads reach: the connection while it is live, nothing after dispose().
struct PeerConnection::Bridge {
    // Guards target and is held through the posting itself. detach() therefore waits for a post in
    // progress, and the connection cannot be destroyed between the null check and invokeMethod.
    std::mutex mutex;
    PeerConnection* target = nullptr;

    // Runs `work` on the connection's thread unless it has been disposed by then.
    template <typename Work>
    void post(Work work) {
        const std::lock_guard lock(mutex);
        if (target == nullptr) {
            return;
        }
        PeerConnection* connection = target;
        QMetaObject::invokeMethod(
            connection,
            [connection, work = std::move(work)]() mutable {
                // Work may already be queued when dispose() runs, so the flag is checked again
                // here, on the connection's thread. If the connection is destroyed first, Qt drops
                // the queued call together with its context object.
                if (!connection->m_disposed) {
                    work(*connection);
                }
            },
            Qt::QueuedConnection);
    }

    void detach() {
        const std::lock_guard lock(mutex);
        target = nullptr;
    }
};

namespace {

using BridgeRef = std::shared_ptr<PeerConnection::Bridge>;

bool gstreamerReady() {
    static const bool ready = gst_init_check(nullptr, nullptr, nullptr) != FALSE;
    return ready;
}

// Each GLib handler holds its own reference to the bridge, released with the handler.
template <typename Handler>
void connectWithBridge(gpointer instance, const char* signal, Handler handler,
                       const BridgeRef& bridge) {
    // The heap-allocated BridgeRef is the handler's user data, and GLib runs the deleter when the
    // handler goes away. Because it holds the bridge and not the connection, a late callback still
    // finds a valid mutex and a null target.
    g_signal_connect_data(
        instance, signal, reinterpret_cast<GCallback>(handler), new BridgeRef(bridge),
        [](gpointer data, GClosure*) { delete static_cast<BridgeRef*>(data); }, GConnectFlags{});
}

BridgeRef& bridgeOf(gpointer data) {
    return *static_cast<BridgeRef*>(data);
}

// Takes a new reference, because a channel passed to a signal handler is only borrowed during the
// callback, while posted work and the wrapper need it later.
std::shared_ptr<GstWebRTCDataChannel> channelRef(GstWebRTCDataChannel* channel) {
    g_object_ref(channel);
    return {channel, [](GstWebRTCDataChannel* held) { g_object_unref(held); }};
}

QString sdpText(const GstWebRTCSessionDescription* description) {
    gchar* text = gst_sdp_message_as_text(description->sdp);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// The GStreamer form of a STUN or TURN url of a validated server.
QByteArray gstServerUri(const QString& url, const RtcIceServer& server) {
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    const QString scheme = url.left(colon);
    const QString rest = url.mid(colon + 1);
    if (!server.relay) {
        return (scheme + QStringLiteral("://") + rest).toUtf8();
    }
    return scheme.toUtf8() + "://" + QUrl::toPercentEncoding(server.username) + ':' +
           QUrl::toPercentEncoding(server.credential) + '@' + rest.toUtf8();
}

// Travels with a promise and is deleted with it. It carries the request's id and not its outcome,
// since settle() must look the outcome up on the connection's thread.
struct PromiseContext {
    BridgeRef bridge;
    std::uint64_t request;
    const char* replyField;  // "offer" or "answer"; null when only success counts
};

}  // namespace

// Reduces a promise's reply to an optional text: a set value means success, an empty optional
// means failure with `error` as its message. Requests that set a description succeed with an empty
// string, as they have no text to return.
void PeerConnection::onPromiseChanged(GstPromise* promise, void* data) {
    const auto& context = *static_cast<PromiseContext*>(data);
    const GstStructure* reply = gst_promise_get_reply(promise);
    std::optional<QString> result;
    QString error = QStringLiteral("WebRTC request failed");
    // The change function is called once the promise is no longer pending, so this wait returns at
    // once. An interrupted or expired promise skips the block and keeps the general error text.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        GError* failure = nullptr;
        if (reply != nullptr && gst_structure_has_field(reply, "error")) {
            gst_structure_get(reply, "error", G_TYPE_ERROR, &failure, nullptr);
            if (failure != nullptr) {
                error = QString::fromUtf8(failure->message);
                g_error_free(failure);
            }
        } else if (context.replyField == nullptr) {
            result = QString();
        } else if (reply != nullptr) {
            GstWebRTCSessionDescription* description = nullptr;
            gst_structure_get(reply, context.replyField, GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                              &description, nullptr);
            if (description != nullptr) {
                result = sdpText(description);
                gst_webrtc_session_description_free(description);
            }
        }
    }
    const std::uint64_t request = context.request;
    context.bridge->post([request, result, error](PeerConnection& connection) {
        connection.settle(request, result, error);
    });
}

RtcDataChannel::RtcDataChannel(std::shared_ptr<GstWebRTCDataChannel> channel, PeerConnection* owner)
    : QObject(owner), m_channel(std::move(channel)) {}

RtcDataChannel::~RtcDataChannel() = default;

QString RtcDataChannel::label() const {
    gchar* label = nullptr;
    g_object_get(m_channel.get(), "label", &label, nullptr);
    const QString result = QString::fromUtf8(label);
    g_free(label);
    return result;
}

bool RtcDataChannel::isOpen() const {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(m_channel.get(), "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

quint64 RtcDataChannel::bufferedAmount() const {
    guint64 amount = 0;
    g_object_get(m_channel.get(), "buffered-amount", &amount, nullptr);
    return amount;
}

void RtcDataChannel::sendText(const QString& text) {
    GError* error = nullptr;
    if (!gst_webrtc_data_channel_send_string_full(m_channel.get(), text.toUtf8().constData(),
                                                  &error)) {
        const QString message = error != nullptr ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw RtcUnavailable("WebRTC channel refused a message: " + message.toStdString());
    }
}

void RtcDataChannel::sendBinary(const QByteArray& bytes) {
    // g_bytes_new copies the bytes, so the caller's array need not outlive the send. The local
    // reference is dropped before the result is checked, so the throwing path releases it too.
    GBytes* data = g_bytes_new(bytes.constData(), static_cast<gsize>(bytes.size()));
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_data_full(m_channel.get(), data, &error);
    g_bytes_unref(data);
    if (!sent) {
        const QString message = error != nullptr ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw RtcUnavailable("WebRTC channel refused a message: " + message.toStdString());
    }
}

void RtcDataChannel::close() {
    gst_webrtc_data_channel_close(m_channel.get());
}

std::unique_ptr<PeerConnection> PeerConnection::create(const std::vector<RtcIceServer>& servers,
                                                       const char* element) {
    if (!gstreamerReady()) {
        throw RtcUnavailable("WebRTC unavailable");
    }
    GstElement* webrtc = gst_element_factory_make(element, nullptr);
    if (webrtc == nullptr) {
        throw RtcUnavailable("WebRTC unavailable");
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    // The bin takes over the element's floating reference. From here the pipeline owns it, and
    // `webrtc` is a borrowed pointer that must not be unreferenced separately.
    gst_bin_add(reinterpret_cast<GstBin*>(pipeline), webrtc);
    // Nobody reads the bus; dropping its messages keeps them from piling up.
    GstBus* bus = gst_pipeline_get_bus(reinterpret_cast<GstPipeline*>(pipeline));
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);

    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE,
                 "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, nullptr);
    // Before the element starts, so the connection owns it from here on.
    std::unique_ptr<PeerConnection> connection(new PeerConnection(pipeline, webrtc));
    for (const RtcIceServer& server : servers) {
        for (const QString& url : server.urls) {
            const QByteArray uri = gstServerUri(url, server);
            if (server.relay) {
                gboolean added = FALSE;
                g_signal_emit_by_name(webrtc, "add-turn-server", uri.constData(), &added);
            } else {
                // webrtcbin takes one STUN server; the first one offered is used.
                gchar* current = nullptr;
                g_object_get(webrtc, "stun-server", &current, nullptr);
                if (current == nullptr) {
                    g_object_set(webrtc, "stun-server", uri.constData(), nullptr);
                }
                g_free(current);
            }
        }
    }
    // The handlers are connected before the element starts, so no candidate or channel is
    // announced without a listener. If starting fails, the throw destroys the connection, whose
    // destructor stops and releases the pipeline.
    connection->connectElement();
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        throw RtcUnavailable("WebRTC unavailable");
    }
    return connection;
}

PeerConnection::PeerConnection(GstElement* pipeline, GstElement* webrtc)
    : m_pipeline(pipeline), m_webrtc(webrtc), m_bridge(std::make_shared<Bridge>()) {
    m_bridge->target = this;
}

PeerConnection::~PeerConnection() {
    dispose();
}

void PeerConnection::connectElement() {
    // The unary plus turns the captureless lambda into a plain function pointer, which the cast to
    // GCallback needs. The candidate text belongs to the emitter, so it is copied before posting.
    connectWithBridge(
        m_webrtc, "on-ice-candidate",
        +[](GstElement*, guint, gchar* candidate, gpointer data) {
            const QString text = QString::fromUtf8(candidate);
            bridgeOf(data)->post(
                [text](PeerConnection& connection) { Q_EMIT connection.iceCandidate(text); });
        },
        m_bridge);
    connectWithBridge(
        m_webrtc, "notify::ice-gathering-state",
        +[](GstElement* webrtc, GParamSpec*, gpointer data) {
            GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
            g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
            if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) {
                return;
            }
            bridgeOf(data)->post([](PeerConnection& connection) {
                // Set before the signal, so a slot that asks isGatheringComplete() gets true. A
                // caller that connects late can read the flag and need not wait for a signal that
                // has already passed.
                connection.m_gatheringComplete = true;
                Q_EMIT connection.gatheringCompleted();
            });
        },
        m_bridge);
    connectWithBridge(
        m_webrtc, "on-data-channel",
        +[](GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
            // Connected here, on GStreamer's thread, so no message of the channel is missed.
            connectChannel(channel, bridgeOf(data));
            // The wrapper is a QObject child of the connection and so has to be made on the
            // connection's thread; `held` keeps the channel alive until the posted work runs
            // there.
            bridgeOf(data)->post([held = channelRef(channel)](PeerConnection& connection) {
                Q_EMIT connection.dataChannel(connection.adopt(held));
            });
        },
        m_bridge);
}

// Serves channels opened by either side. The handlers pass on the channel's address only as a
// lookup key for deliver(), which does not dereference it, so they take no reference.
void PeerConnection::connectChannel(GstWebRTCDataChannel* channel, const BridgeRef& bridge) {
    connectWithBridge(
        channel, "on-open",
        +[](GstWebRTCDataChannel* opened, gpointer data) {
            bridgeOf(data)->post([opened](PeerConnection& connection) {
                connection.deliver(opened, ChannelEvent::Opened, {});
            });
        },
        bridge);
    connectWithBridge(
        channel, "on-message-string",
        +[](GstWebRTCDataChannel* receiver, gchar* text, gpointer data) {
            QByteArray bytes(text != nullptr ? text : "");
            bridgeOf(data)->post([receiver, bytes](PeerConnection& connection) {
                connection.deliver(receiver, ChannelEvent::Text, bytes);
            });
        },
        bridge);
    connectWithBridge(
        channel, "on-message-data",
        +[](GstWebRTCDataChannel* receiver, GBytes* message, gpointer data) {
            QByteArray bytes;
            if (message != nullptr) {
                gsize size = 0;
                const auto* start = static_cast<const char*>(g_bytes_get_data(message, &size));
                bytes = QByteArray(start, static_cast<qsizetype>(size));
            }
            bridgeOf(data)->post([receiver, bytes](PeerConnection& connection) {
                connection.deliver(receiver, ChannelEvent::Binary, bytes);
            });
        },
        bridge);
}

// The raw pointer is saved before the move because it becomes the map key. The map does not own
// the wrapper, Qt's parent link does; the wrapper's reference keeps the address from being reused
// by another channel while it lives.
RtcDataChannel* PeerConnection::adopt(std::shared_ptr<GstWebRTCDataChannel> channel) {
    GstWebRTCDataChannel* key = channel.get();
    auto* wrapper = new RtcDataChannel(std::move(channel), this);
    m_channels[key] = wrapper;
    return wrapper;
}

// Events for a channel that was not adopted, or whose wrapper is gone, are dropped. The wrapper is
// not used again after its signal, since a slot may have disposed the connection and deleted it.
void PeerConnection::deliver(GstWebRTCDataChannel* channel, ChannelEvent event,
                             const QByteArray& data) {
    const auto found = m_channels.find(channel);
    if (found == m_channels.end() || found->second.isNull()) {
        return;
    }
    RtcDataChannel* wrapper = found->second.data();
    switch (event) {
        case ChannelEvent::Opened:
            Q_EMIT wrapper->opened();
            break;
        case ChannelEvent::Text:
            Q_EMIT wrapper->textReceived(QString::fromUtf8(data));
            break;
        case ChannelEvent::Binary:
            Q_EMIT wrapper->binaryReceived(data);
            break;
    }
}

RtcDataChannel* PeerConnection::createDataChannel(const QString& label) {
    ensureLive();
    GstStructure* options = gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN,
                                              TRUE, "negotiated", G_TYPE_BOOLEAN, FALSE, nullptr);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(m_webrtc, "create-data-channel", label.toUtf8().constData(), options,
                          &channel);
    gst_structure_free(options);
    if (channel == nullptr) {
        throw RtcUnavailable("WebRTC data channel unavailable");
    }
    // An event that fires before adopt() has run is only queued; it is delivered when the
    // connection's thread returns to its event loop, with the wrapper in the map by then.
    connectChannel(channel, m_bridge);
    // The signal handed over a reference of its own.
    return adopt(std::shared_ptr<GstWebRTCDataChannel>(
        channel, [](GstWebRTCDataChannel* held) { g_object_unref(held); }));
}

QCoro::Task<QString> PeerConnection::createOffer() {
    return request("create-offer", {}, {});
}

QCoro::Task<QString> PeerConnection::createAnswer() {
    return request("create-answer", {}, {});
}

QCoro::Task<void> PeerConnection::setLocalDescription(const QString& type, const QString& sdp) {
    co_await request("set-local-description", type, sdp);
}

QCoro::Task<void> PeerConnection::setRemoteDescription(const QString& type, const QString& sdp) {
    co_await request("set-remote-description", type, sdp);
}

// Serves all four SDP operations: an empty type means create and yields the SDP text, any other
// means set and yields an empty string, so the set operations need a non-empty type. `type` and
// `sdp` are references and are read only before the co_await.
QCoro::Task<QString> PeerConnection::request(const char* signal, const QString& type,
                                             const QString& sdp) {
    ensureLive();
    const std::uint64_t id = ++m_nextRequest;
    const auto outcome = Deferred<QString>::create();
    // Registered before the signal goes out, so that settle() can find it and dispose() can fail
    // it. The local shared pointer keeps the outcome alive after either has taken it out of the
    // map.
    m_pending[id] = outcome;

    const bool creates = type.isEmpty();
    const char* replyField = nullptr;
    if (creates) {
        replyField = qstrcmp(signal, "create-offer") == 0 ? "offer" : "answer";
    }
    GstPromise* promise = gst_promise_new_with_change_func(
        onPromiseChanged, new PromiseContext{m_bridge, id, replyField},
        [](gpointer data) { delete static_cast<PromiseContext*>(data); });
    if (creates) {
        g_signal_emit_by_name(m_webrtc, signal, nullptr, promise);
    } else {
        GstSDPMessage* message = nullptr;
        gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
        // The description takes over the parsed message, so freeing it frees both. Any type other
        // than "offer" is handled as an answer.
        GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(
            type == QLatin1String("offer") ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER,
            message);
        g_signal_emit_by_name(m_webrtc, signal, description, promise);
        gst_webrtc_session_description_free(description);
    }
    // webrtcbin keeps its own reference until it replies.
    gst_promise_unref(promise);
    co_return co_await outcome->wait();
}

void PeerConnection::settle(std::uint64_t request, const std::optional<QString>& result,
                            const QString& error) {
    const auto found = m_pending.find(request);
    if (found == m_pending.end()) {
        return;
    }
    // Copied out first because erasing drops the map's reference, and erased before resolving so
    // that code set off by the outcome no longer finds this request pending.
    const std::shared_ptr<Deferred<QString>> outcome = found->second;
    m_pending.erase(found);
    if (result) {
        outcome->resolve(*result);
    } else {
        outcome->fail(std::make_exception_ptr(RtcUnavailable(error.toStdString())));
    }
}

std::optional<QString> PeerConnection::localDescription() const {
    if (m_disposed) {
        return std::nullopt;
    }
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(m_webrtc, "local-description", &description, nullptr);
    if (description == nullptr) {
        return std::nullopt;
    }
    QString text = sdpText(description);
    gst_webrtc_session_description_free(description);
    return text;
}

void PeerConnection::ensureLive() const {
    if (m_disposed) {
        throw RtcUnavailable("WebRTC connection disposed");
    }
}

void PeerConnection::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // Comes before the state change and gives the mutex back at once. Stopping the element can
    // wait for GStreamer's threads, and one of them may be inside post() wanting that mutex.
    m_bridge->detach();
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_webrtc = nullptr;
    // Deleting a wrapper also removes it from the connection's children, so the QObject destructor
    // does not delete it again. For a wrapper already gone the QPointer yields null, which delete
    // ignores.
    for (auto& [channel, wrapper] : m_channels) {
        delete wrapper.data();
    }
    m_channels.clear();
    // The map is emptied before the outcomes fail, since a waiter resumed by this may call back
    // into the connection; ensureLive() then refuses any new request.
    for (auto& [id, outcome] : std::exchange(m_pending, {})) {
        outcome->fail(std::make_exception_ptr(RtcUnavailable("WebRTC connection disposed")));
    }
}

}  // namespace varnek
