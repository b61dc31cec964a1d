#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "services/peers/rtc/rtc_ice_servers.h"

typedef struct _GstElement GstElement;
typedef struct _GstPromise GstPromise;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace varnek {

// WebRTC cannot run here (no webrtcbin), or the connection is gone.
class RtcUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PeerConnection;

// One data channel of a PeerConnection, owned by it and deleted when it is disposed;
// hold it in a QPointer across awaits. Its events arrive on the Qt event loop.
class RtcDataChannel : public QObject {
    Q_OBJECT
public:
    ~RtcDataChannel() override;

    QString label() const;
    bool isOpen() const;
    // Bytes queued on the channel and not yet handed to the network.
    quint64 bufferedAmount() const;
    // Throw RtcUnavailable when the channel refuses the message.
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    void close();

Q_SIGNALS:
    void opened();
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& bytes);

private:
    friend class PeerConnection;
    RtcDataChannel(std::shared_ptr<GstWebRTCDataChannel> channel, PeerConnection* owner);

    std::shared_ptr<GstWebRTCDataChannel> m_channel;
};

// A WebRTC peer connection for data channels only, over GStreamer's webrtcbin.
// GStreamer calls back on its own threads; every event is posted to this object on
// the Qt event loop, and none reaches it after dispose().
class PeerConnection : public QObject {
    Q_OBJECT
public:
    // Throws RtcUnavailable when the WebRTC element cannot be made or started.
    // `element` names the GStreamer element; only tests pick another.
    static std::unique_ptr<PeerConnection> create(const std::vector<RtcIceServer>& servers,
                                                  const char* element = "webrtcbin");
    ~PeerConnection() override;

    // An ordered, fully reliable channel, negotiated in band.
    RtcDataChannel* createDataChannel(const QString& label);

    // SDP texts. Every call fails with RtcUnavailable once the connection is disposed.
    QCoro::Task<QString> createOffer();
    QCoro::Task<QString> createAnswer();
    QCoro::Task<void> setLocalDescription(const QString& type, const QString& sdp);
    QCoro::Task<void> setRemoteDescription(const QString& type, const QString& sdp);
    // The pending local description, else the current one (what a browser calls localDescription).
    std::optional<QString> localDescription() const;
    bool isGatheringComplete() const { return m_gatheringComplete; }

    // Stops the element and deletes the channels; waiting calls fail. Idempotent.
    void dispose();

Q_SIGNALS:
    void iceCandidate(const QString& candidate);
    void gatheringCompleted();
    void dataChannel(RtcDataChannel* channel);

public:
    // What GStreamer's threads hold of a connection (opaque outside it).
    struct Bridge;

private:
    enum class ChannelEvent { Opened, Text, Binary };

    PeerConnection(GstElement* pipeline, GstElement* webrtc);
    void connectElement();
    static void connectChannel(GstWebRTCDataChannel* channel,
                               const std::shared_ptr<Bridge>& bridge);
    RtcDataChannel* adopt(std::shared_ptr<GstWebRTCDataChannel> channel);
    void deliver(GstWebRTCDataChannel* channel, ChannelEvent event, const QByteArray& data);
    QCoro::Task<QString> request(const char* signal, const QString& type, const QString& sdp);
    static void onPromiseChanged(GstPromise* promise, void* context);
    void settle(std::uint64_t request, const std::optional<QString>& result, const QString& error);
    void ensureLive() const;

    GstElement* m_pipeline;
    GstElement* m_webrtc;
    std::shared_ptr<Bridge> m_bridge;
    std::map<GstWebRTCDataChannel*, QPointer<RtcDataChannel>> m_channels;
    std::map<std::uint64_t, std::shared_ptr<Deferred<QString>>> m_pending;
    std::uint64_t m_nextRequest = 0;
    bool m_gatheringComplete = false;
    bool m_disposed = false;
};

}  // namespace varnek
