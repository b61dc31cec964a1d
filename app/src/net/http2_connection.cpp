/*
 * Drives an nghttp2 client session over a TLS socket. readFromSocket() feeds received bytes to the
 * session, whose callbacks sort headers, data and closures into the streams held in m_streams, and
 * flush() writes out the frames the session has queued. While the session is parsing, m_inRecv
 * holds back both, as nghttp2 must not be entered again from its own callbacks. The receive window
 * is given back through consume(), not when data arrives, so a slow reader slows down its sender.
 * When the socket ends, onSocketEnded() settles everything still waiting, once.
 */
#include "net/http2_connection.h"

#include <QSslSocket>

#include <nghttp2/nghttp2.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "net/http_errors.h"

namespace varnek {

namespace {

// Room for a whole list of the catalogue feed and the alert behind it, so the service can
// send that alert while the reader still works on the list, instead of waiting for the
// window the reader gives back when it asks for the next bytes.
constexpr std::int32_t kStreamWindow = 1 << 20;
// Room for every stream of a full connection to fill its own window, so one
// slow reader never starves the others of the shared connection window.
constexpr std::int32_t kConnectionWindow = 100 * kStreamWindow;

// Makes a copy, because the buffers nghttp2 passes to a callback are valid only during that call.
QByteArray bytesOf(const std::uint8_t* data, std::size_t length) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

}  // namespace

// Static functions, as nghttp2 is a C library, nested here so they can reach the private members.
// The user pointer is the connection given to nghttp2_session_client_new2().
struct Http2Connection::Callbacks {
    static Http2Connection& self(void* user) { return *static_cast<Http2Connection*>(user); }

    // Starts an empty list for the stream, so a later block such as trailers does not mix with an
    // earlier one.
    static int beginHeaders(nghttp2_session*, const nghttp2_frame* frame, void* user) {
        if (frame->hd.type == NGHTTP2_HEADERS) {
            self(user).m_incomingHeaders[frame->hd.stream_id].clear();
        }
        return 0;
    }

    static int header(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name,
                      std::size_t nameLength, const std::uint8_t* value, std::size_t valueLength,
                      std::uint8_t, void* user) {
        if (frame->hd.type == NGHTTP2_HEADERS) {
            // Called once per field; the fields gather here until frameReceived() sees the
            // complete block.
            self(user).m_incomingHeaders[frame->hd.stream_id].append(
                {bytesOf(name, nameLength), bytesOf(value, valueLength)});
        }
        return 0;
    }

    static int frameReceived(nghttp2_session*, const nghttp2_frame* frame, void* user) {
        Http2Connection& connection = self(user);
        switch (frame->hd.type) {
            case NGHTTP2_HEADERS: {
                // Taken out of the map whether or not the stream is still known, so the fields of
                // a forgotten stream do not stay behind.
                auto block = connection.m_incomingHeaders.extract(frame->hd.stream_id);
                const auto stream = connection.m_streams.find(frame->hd.stream_id);
                if (block && stream != connection.m_streams.end()) {
                    stream->second->push(Http2Message{std::move(block.mapped()), {}});
                }
                break;
            }
            case NGHTTP2_SETTINGS:
                // An ACK only confirms the settings sent from here. The SETTINGS frame dialNow()
                // waits for is the peer's own.
                if ((frame->hd.flags & NGHTTP2_FLAG_ACK) == 0) {
                    for (std::size_t i = 0; i < frame->settings.niv; ++i) {
                        const nghttp2_settings_entry& entry = frame->settings.iv[i];
                        // A frame that does not name this setting leaves the earlier limit in
                        // force; until one does, isOpen() assumes no limit.
                        if (entry.settings_id == NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS) {
                            connection.m_peerMaxStreams = entry.value;
                        }
                    }
                    connection.m_peerSettings->resolve();
                }
                break;
            case NGHTTP2_GOAWAY:
                // Stops new streams only. Those already open stay in the map and may still finish.
                connection.m_goingAway = true;
                break;
            default:
                break;
        }
        return 0;
    }

    static int dataChunk(nghttp2_session* session, std::uint8_t, std::int32_t streamId,
                         const std::uint8_t* data, std::size_t length, void* user) {
        Http2Connection& connection = self(user);
        const auto stream = connection.m_streams.find(streamId);
        if (stream == connection.m_streams.end() || stream->second->m_terminated) {
            // Nobody will read it: hand the window straight back.
            nghttp2_session_consume(session, streamId, length);
            return 0;
        }
        // Counted before the push, so the count already covers this block when a reader can see
        // it.
        stream->second->m_unconsumed += static_cast<qsizetype>(length);
        stream->second->push(Http2Message{std::nullopt, bytesOf(data, length)});
        return 0;
    }

    static int streamClosed(nghttp2_session*, std::int32_t streamId, std::uint32_t errorCode,
                            void* user) {
        Http2Connection& connection = self(user);
        connection.m_incomingHeaders.erase(streamId);
        // Removed from the map before end() is called, so isOpen() already counts the slot as free
        // for whoever the end wakes.
        auto node = connection.m_streams.extract(streamId);
        if (!node) {
            return 0;
        }
        // A clean close ends the stream without an error; other codes reach the reader as an
        // exception with the code's name.
        if (errorCode == NGHTTP2_NO_ERROR) {
            node.mapped()->end(nullptr);
        } else {
            node.mapped()->end(std::make_exception_ptr(
                HttpStateError(QStringLiteral("The HTTP/2 stream was reset (%1).")
                                   .arg(QString::fromLatin1(nghttp2_http2_strerror(errorCode))))));
        }
        return 0;
    }

    // Copies the next part of the body into nghttp2's buffer. With 40000 bytes and a length of
    // 16384, three calls give 16384, 16384 and 7232, and the last one also sets the end flag.
    static ssize_t readBody(nghttp2_session*, std::int32_t, std::uint8_t* buffer,
                            std::size_t length, std::uint32_t* flags, nghttp2_data_source* source,
                            void*) {
        // A bare pointer, valid because m_streams holds the stream until it closes. When failAll()
        // empties the map, m_socketEnded is already set and flush() asks for no more body.
        auto* stream = static_cast<Http2Stream*>(source->ptr);
        const qsizetype remaining = stream->m_body.size() - stream->m_bodySent;
        const auto count = static_cast<qsizetype>(std::min<std::size_t>(length, remaining));
        std::memcpy(buffer, stream->m_body.constData() + stream->m_bodySent, count);
        stream->m_bodySent += count;
        if (stream->m_bodySent == stream->m_body.size()) {
            *flags |= NGHTTP2_DATA_FLAG_EOF;
        }
        return count;
    }
};

Http2Connection::Http2Connection(QSslSocket* socket, QObject* parent)
    : QObject(parent), m_socket(socket) {
    // The connection now owns the socket through Qt's parent link.
    socket->setParent(this);

    nghttp2_session_callbacks* callbacks = nullptr;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &Callbacks::beginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, &Callbacks::header);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &Callbacks::frameReceived);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &Callbacks::dataChunk);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &Callbacks::streamClosed);
    nghttp2_option* options = nullptr;
    nghttp2_option_new(&options);
    // Window updates follow the reader, not the arrival of data.
    nghttp2_option_set_no_auto_window_update(options, 1);
    // Status and header rules are checked by the client with its own messages.
    nghttp2_option_set_no_http_messaging(options, 1);
    nghttp2_session_client_new2(&m_session, callbacks, this, options);
    // The session has taken over what it needs from both objects, so they can be freed right after
    // it is created.
    nghttp2_option_del(options);
    nghttp2_session_callbacks_del(callbacks);

    // Push is turned off, so the server may only open streams in answer to a request. The second
    // entry raises each stream's window from the default 65535 to 1048576 bytes.
    const nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_ENABLE_PUSH, 0},
                                               {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE,
                                                std::uint32_t(kStreamWindow)}};
    nghttp2_submit_settings(m_session, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    // Stream 0 stands for the connection. The SETTINGS value applies to streams only, so the
    // shared window of 104857600 bytes has to be set on its own.
    nghttp2_session_set_local_window_size(m_session, NGHTTP2_FLAG_NONE, 0, kConnectionWindow);

    connect(socket, &QSslSocket::readyRead, this, &Http2Connection::readFromSocket);
    connect(socket, &QSslSocket::disconnected, this, [this] { onSocketEnded(QString()); });
    connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close by the peer gets an empty reason, for which onSocketEnded() puts in its own
        // wording.
        onSocketEnded(error == QAbstractSocket::RemoteHostClosedError ? QString()
                                                                      : m_socket->errorString());
    });
    // Sends the client preface and the SETTINGS frame without waiting for a first request.
    flush();
    // The server may have sent its SETTINGS before readyRead was connected. That signal does not
    // come again for bytes already buffered, so they are read now.
    if (socket->bytesAvailable() > 0) {
        readFromSocket();
    }
}

Http2Connection::~Http2Connection() {
    // Set first, so that streams ended below and calling back into consume() or resetStream() are
    // turned away before the session is touched.
    m_socketEnded = true;
    if (m_socket) {
        // Disconnected before abort(), so its signals do not call into an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
    // Everything still waiting is settled here, as nobody could do it later; the session goes
    // last.
    failAll(QStringLiteral("The connection was closed."));
    m_peerSettings->fail(
        std::make_exception_ptr(HttpStateError(QStringLiteral("The connection was closed."))));
    m_done->resolve();
    nghttp2_session_del(m_session);
}

bool Http2Connection::isOpen() const {
    if (m_finishing || m_terminated || m_goingAway || m_socketEnded) {
        return false;
    }
    // Also false for a full connection: with a limit of 100, 99 streams leave it open and 100 do
    // not.
    return !m_peerMaxStreams || std::cmp_less(m_streams.size(), *m_peerMaxStreams);
}

// Opens a stream and starts sending it. The peer's stream limit is not looked at here, so callers
// ask isOpen() first, as sendOverHttp2() does.
std::shared_ptr<Http2Stream> Http2Connection::request(const Http2HeaderList& headers,
                                                      QByteArray body) {
    if (m_finishing || m_terminated) {
        throw HttpStateError(QStringLiteral("The connection is finishing; no new stream."));
    }
    if (m_goingAway || m_socketEnded) {
        throw HttpStateError(QStringLiteral("The connection is no longer active."));
    }
    auto stream = std::make_shared<Http2Stream>(std::move(body));
    std::vector<nghttp2_nv> fields;
    fields.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        // nghttp2 takes non-const pointers but does not write through them. Without the no-copy
        // flags it copies names and values, so the list need only live until the submit returns.
        fields.push_back({reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.constData())),
                          reinterpret_cast<std::uint8_t*>(const_cast<char*>(value.constData())),
                          static_cast<std::size_t>(name.size()),
                          static_cast<std::size_t>(value.size()), NGHTTP2_NV_FLAG_NONE});
    }
    nghttp2_data_provider provider{};
    provider.source.ptr = stream.get();
    provider.read_callback = &Callbacks::readBody;
    // An empty body passes no provider, so the HEADERS frame itself ends the request and no DATA
    // frame follows.
    const std::int32_t id =
        nghttp2_submit_request(m_session, nullptr, fields.data(), fields.size(),
                               stream->m_body.isEmpty() ? nullptr : &provider, nullptr);
    if (id < 0) {
        throw HttpStateError(QString::fromLatin1(nghttp2_strerror(id)));
    }
    stream->m_id = id;
    stream->m_connection = this;
    // Registered before flush(), because the callbacks find a stream by its id, and if writing
    // fails, onSocketEnded() must find this stream to end it.
    m_streams.emplace(id, stream);
    flush();
    return stream;
}

// Ends the connection gently: GOAWAY is sent, new requests are refused, and running streams go on.
// Once the session has nothing left to read or write, flush() closes the socket.
void Http2Connection::finish() {
    if (m_finishing || m_terminated) {
        return;
    }
    m_finishing = true;
    nghttp2_submit_goaway(m_session, NGHTTP2_FLAG_NONE,
                          nghttp2_session_get_last_proc_stream_id(m_session), NGHTTP2_NO_ERROR,
                          nullptr, 0);
    flush();
}

void Http2Connection::terminate() {
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    nghttp2_session_terminate_session(m_session, NGHTTP2_NO_ERROR);
    // The order gets the GOAWAY out: the session's frames go to the socket, the socket is asked to
    // write its buffer, and only then does abort() discard the rest.
    flush();
    if (m_socket) {
        m_socket->flush();
        m_socket->abort();
    }
    // Returns at once if the signals from abort() have already ended everything.
    onSocketEnded(QStringLiteral("The connection was terminated."));
}

void Http2Connection::readFromSocket() {
    if (!m_socket || m_inRecv) {
        return;
    }
    const QByteArray bytes = m_socket->readAll();
    // Callbacks run inside this call and may lead to flush() or back here; the flag makes both
    // return.
    m_inRecv = true;
    const ssize_t result = nghttp2_session_mem_recv(
        m_session, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    m_inRecv = false;
    if (result < 0) {
        const QString reason = QStringLiteral("HTTP/2 protocol error: %1")
                                   .arg(QString::fromLatin1(nghttp2_strerror(result)));
        m_socket->abort();
        onSocketEnded(reason);
        return;
    }
    // Sends what the session queued while parsing, such as the SETTINGS ACK, and whatever callers
    // submitted while flush() was held back.
    flush();
}

void Http2Connection::flush() {
    if (!m_socket || m_socketEnded || m_inRecv) {
        return;
    }
    // Each call yields one piece, valid only until the next call, so it is written to the socket's
    // buffer before asking again. Zero means nothing is left to send or the peer's window is full.
    while (true) {
        const std::uint8_t* data = nullptr;
        const ssize_t length = nghttp2_session_mem_send(m_session, &data);
        if (length < 0) {
            const QString reason = QStringLiteral("HTTP/2 protocol error: %1")
                                       .arg(QString::fromLatin1(nghttp2_strerror(length)));
            m_socket->abort();
            onSocketEnded(reason);
            return;
        }
        if (length == 0) {
            break;
        }
        m_socket->write(reinterpret_cast<const char*>(data), length);
    }
    // The session wants neither direction only when it is over, for example after GOAWAY with no
    // stream left. The socket then closes once its buffer is written.
    if (nghttp2_session_want_read(m_session) == 0 && nghttp2_session_want_write(m_session) == 0) {
        m_socket->disconnectFromHost();
    }
}

void Http2Connection::onSocketEnded(const QString& reason) {
    if (m_socketEnded) {
        return;
    }
    // Bytes that arrived just before the close may hold the end of a response. They are parsed
    // first, so a stream that was complete ends normally instead of failing.
    if (m_socket && m_socket->bytesAvailable() > 0 && !m_inRecv) {
        readFromSocket();
        // Parsing can fail and end the connection from within, and then all is already settled.
        if (m_socketEnded) {
            return;
        }
    }
    m_socketEnded = true;
    m_peerSettings->fail(std::make_exception_ptr(HttpStateError(
        reason.isEmpty()
            ? QStringLiteral(
                  "The connection closed before the peer sent its initial SETTINGS frame.")
            : reason)));
    failAll(reason.isEmpty() ? QStringLiteral("The connection was closed.") : reason);
    m_done->resolve();
}

void Http2Connection::failAll(const QString& reason) {
    // The map is emptied first, so code set off by end() cannot change the map being walked.
    for (auto& [id, stream] : std::exchange(m_streams, {})) {
        stream->end(std::make_exception_ptr(HttpStateError(reason)));
    }
}

// Gives window back for bytes the reader has taken. nghttp2 decides when enough has gathered for a
// WINDOW_UPDATE, and flush() sends it.
void Http2Connection::consume(std::int32_t streamId, qsizetype bytes) {
    if (m_socketEnded) {
        return;
    }
    nghttp2_session_consume(m_session, streamId, static_cast<std::size_t>(bytes));
    flush();
}

void Http2Connection::resetStream(std::int32_t streamId) {
    if (m_socketEnded) {
        return;
    }
    // CANCEL tells the peer the response is no longer wanted. The stream stays in m_streams, and
    // counts against the limit, until streamClosed() runs.
    nghttp2_submit_rst_stream(m_session, NGHTTP2_FLAG_NONE, streamId, NGHTTP2_CANCEL);
    flush();
}

}  // namespace varnek
