/*
 * Plays the server side of a session from login to realtime stream. The authorisation page turns a
 * PKCE request into a code, the token endpoint trades that for tokens, the API accepts an access
 * token or an API key and hands out a socket ticket, and the WebSocket server swaps the ticket for
 * a channel. The maps and sets of grants, tokens and tickets carry the state from one step to the
 * next. Some wrong requests are noted in findings yet still answered normally, so a test has to
 * check that list as well as the replies.
 */
#include "support/servers/dmdata_standin.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <QWebSocket>

#include <zip.h>

#include <stdexcept>

namespace varnek::testing {

namespace {

HttpResponse standinJsonAnswer(int status, const nlohmann::json& body) {
    return {status, QByteArray::fromStdString(body.dump()), {{"Content-Type", "application/json"}}};
}

// The HTTP status is repeated inside the body: 401 with "Unauthorized" gives an error object whose
// code is 401 too.
HttpResponse standinApiError(int status, const QString& message) {
    return standinJsonAnswer(
        status,
        {{"status", "error"}, {"error", {{"message", message.toStdString()}, {"code", status}}}});
}

std::map<QString, QString> standinFormFields(const QByteArray& body) {
    QByteArray text = body;
    // QUrlQuery leaves a plus sign as it is, while form encoding uses it for a space. Replacing it
    // before decoding turns "a+b" into "a b"; a real plus arrives as %2B and is untouched.
    text.replace('+', "%20");
    std::map<QString, QString> fields;
    for (const auto& [name, value] :
         QUrlQuery(QString::fromUtf8(text)).queryItems(QUrl::FullyDecoded)) {
        // When a name is repeated, the last value wins.
        fields[name] = value;
    }
    return fields;
}

QString standinPathOf(const QByteArray& target) {
    const qsizetype mark = target.indexOf('?');
    return QString::fromUtf8(mark < 0 ? target : target.left(mark));
}

// Derives the PKCE challenge from a verifier. The 32 byte digest becomes 44 base64 characters, and
// dropping the single padding sign leaves 43, the length authorize checks for.
QString standinS256(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// Both HTTP hosts are built from m_identity, so it has to stay declared before them in the class.
DmdataStandin::DmdataStandin()
    : m_identity(TlsIdentity::throwaway()),
      m_authHost(m_identity),
      m_apiHost(m_identity),
      m_sockets(QStringLiteral("dmdata-standin"), QWebSocketServer::SecureMode) {
    m_authHost.setHandler([this](const HttpRequest& request) { return answerAuth(request); });
    m_apiHost.setHandler([this](const HttpRequest& request) { return answerApi(request); });
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_identity.certificate);
    tls.setPrivateKey(m_identity.key);
    // Clients are not asked for a certificate; they identify themselves by ticket when the channel
    // is accepted.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_sockets.setSslConfiguration(tls);
    m_sockets.setSupportedSubprotocols({QStringLiteral("dmdata.v2")});
    if (!m_sockets.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("DMDATA stand-in: cannot listen on 127.0.0.1");
    }
    connect(&m_sockets, &QWebSocketServer::newConnection, this, &DmdataStandin::acceptChannel);
}

DmdataStandin::~DmdataStandin() {
    m_sockets.close();
}

void DmdataStandin::expireAccessTokens() {
    // Refresh tokens are kept, so a client that gets a 401 after this can still obtain a new
    // access token.
    m_accessTokens.clear();
}

// Acts as the user's browser visit. The parameter checks add findings but do not stop the flow, so
// a request with a wrong order can still receive a code.
QUrl DmdataStandin::authorize(const QUrl& authorizationUri) {
    const QUrlQuery query(authorizationUri);
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    const QStringList expectedOrder{
        "client_id", "response_type", "redirect_uri",          "response_mode",
        "scope",     "state",         "code_challenge_method", "code_challenge"};
    QStringList order;
    for (const auto& item : query.queryItems()) {
        order.append(item.first);
    }
    // The comparison covers names, order and number at once, so an extra, missing or repeated
    // parameter is reported too.
    if (order != expectedOrder) {
        findings.append(QStringLiteral("authorize: parameters ") + order.join(u','));
    }
    if (value("response_type") != QLatin1String("code") ||
        value("code_challenge_method") != QLatin1String("S256") ||
        value("code_challenge").size() != 43) {
        findings.append(QStringLiteral("authorize: not a PKCE S256 code request"));
    }
    QUrl redirect(value("redirect_uri"));
    QUrlQuery answer;
    // A refusal set by the test comes before the client check, so it applies to unregistered
    // clients as well.
    if (refuseAuthorization) {
        answer.addQueryItem(QStringLiteral("error"), *refuseAuthorization);
        answer.addQueryItem(QStringLiteral("error_description"),
                            QStringLiteral("user <denied> it"));
    } else if (!m_clients.contains(value("client_id"))) {
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("invalid_client"));
    } else {
        // Codes and tokens share the m_issued counter, so numbers do not repeat: after code-1 the
        // first exchange yields access-2 and refresh-2.
        const QString code = QStringLiteral("code-%1").arg(++m_issued);
        // The grant remembers what the token request must match later: the same client, the same
        // redirect address and a verifier that hashes to this challenge.
        m_grants[code] = {value("client_id"), value("redirect_uri"), value("code_challenge")};
        answer.addQueryItem(QStringLiteral("code"), code);
    }
    // The state goes back with errors as well as with codes, so the client can match either answer
    // to its request. setQuery then replaces any query the redirect address already had.
    answer.addQueryItem(QStringLiteral("state"), value("state"));
    redirect.setQuery(answer);
    return redirect;
}

std::optional<HttpResponse> DmdataStandin::answerAuth(const HttpRequest& request) {
    // Returning no response makes the HTTP server hold the request. The client still connects and
    // then waits, which differs from a refused connection.
    if (m_authDown) {
        return std::nullopt;
    }
    const QString path = standinPathOf(request.target);
    // The authorisation page is handled before the form check because it takes its parameters from
    // the query, not from a posted body.
    if (path == QLatin1String("/account/oauth2/v1/auth")) {
        const QUrl redirect = authorize(QUrl(QString::fromUtf8(request.target)));
        return HttpResponse{302, {}, {{"Location", redirect.toEncoded()}}};
    }
    // The content type is compared as a whole, so a value with a charset suffix is turned down as
    // well.
    if (request.method != "POST" || request.headers.count("content-type") == 0 ||
        request.headers.at("content-type") != "application/x-www-form-urlencoded") {
        findings.append(QStringLiteral("%1 %2: not a form post").arg(request.method, path));
        return standinJsonAnswer(400, {{"error", "invalid_request"}});
    }
    const std::map<QString, QString> form = standinFormFields(request.body);
    if (path == QLatin1String("/account/oauth2/v1/token")) {
        return answerToken(form);
    }
    if (path == QLatin1String("/account/oauth2/v1/revoke")) {
        const QString token =
            form.count(QStringLiteral("token")) ? form.at(QStringLiteral("token")) : QString();
        // The token is logged even when it is unknown, and the reply is still 200. Erasing from
        // both stores means the caller need not say which kind of token it is.
        revoked.append(token);
        m_refreshTokens.erase(token);
        m_accessTokens.erase(token);
        return standinJsonAnswer(200, nlohmann::json::object());
    }
    return standinJsonAnswer(404, {{"error", "not_found"}});
}

HttpResponse DmdataStandin::answerToken(const std::map<QString, QString>& form) {
    // A missing field reads as an empty string, so it fails the comparisons below like a wrong
    // value.
    const auto field = [&form](const char* name) {
        const auto found = form.find(QString::fromLatin1(name));
        return found == form.end() ? QString() : found->second;
    };
    const QString grant = field("grant_type");
    if (grant == QLatin1String("authorization_code")) {
        const auto found = m_grants.find(field("code"));
        if (found == m_grants.end()) {
            return standinJsonAnswer(400, {{"error", "invalid_grant"}});
        }
        // The grant is copied and erased before it is checked. A code is thus spent by its first
        // use even if that attempt fails, and a second try gets invalid_grant.
        const Grant issued = found->second;
        m_grants.erase(found);
        if (issued.clientId != field("client_id") || issued.redirectUri != field("redirect_uri")) {
            findings.append(QStringLiteral("token: client or redirect differs from the grant"));
            return standinJsonAnswer(400, {{"error", "invalid_grant"}});
        }
        if (standinS256(field("code_verifier")) != issued.challenge) {
            findings.append(QStringLiteral("token: verifier does not match the challenge"));
            return standinJsonAnswer(400, {{"error", "invalid_grant"},
                                           {"error_description", "PKCE verification failed"}});
        }
        // The empty second argument says that there is no earlier refresh token to replace.
        return issueTokens(issued.clientId, QString());
    }
    if (grant == QLatin1String("refresh_token")) {
        const auto found = m_refreshTokens.find(field("refresh_token"));
        // A refresh token works for the client it was issued to; another client gets the same
        // answer as for an unknown token.
        if (found == m_refreshTokens.end() || found->second != field("client_id")) {
            return standinJsonAnswer(400, {{"error", "invalid_grant"}});
        }
        // Copies: issuing replaces the entry they come from.
        const QString clientId = found->second;
        const QString previous = found->first;
        return issueTokens(clientId, previous);
    }
    findings.append(QStringLiteral("token: grant type ") + grant);
    return standinJsonAnswer(400, {{"error", "unsupported_grant_type"}});
}

// Serves both grant types. Access tokens issued earlier stay valid, since this adds to the set
// without removing the previous one.
HttpResponse DmdataStandin::issueTokens(const QString& clientId, const QString& previousRefresh) {
    const int serial = ++m_issued;
    const QString access = QStringLiteral("access-%1").arg(serial);
    m_accessTokens.insert(access);
    nlohmann::json answer{{"access_token", access.toStdString()},
                          {"token_type", "Bearer"},
                          {"scope", "contract.list socket.start"}};
    if (!omitExpiresIn) {
        answer["expires_in"] = 3600;
    }
    if (omitRefreshToken) {
        // The old refresh token stays good, as a server that does not rotate them.
        if (previousRefresh.isEmpty()) {
            m_refreshTokens[QStringLiteral("refresh-%1").arg(serial)] = clientId;
        }
    } else {
        // Rotation: the old refresh token stops working as soon as the new one exists. On a first
        // issue previousRefresh is empty and matches no stored token.
        m_refreshTokens.erase(previousRefresh);
        const QString refresh = QStringLiteral("refresh-%1").arg(serial);
        m_refreshTokens[refresh] = clientId;
        answer["refresh_token"] = refresh.toStdString();
    }
    return standinJsonAnswer(200, answer);
}

bool DmdataStandin::authorised(const HttpRequest& request) {
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end()) {
        return false;
    }
    const QByteArray value = header->second;
    if (value.startsWith("Bearer ")) {
        return m_accessTokens.contains(QString::fromUtf8(value.mid(7)));
    }
    if (value.startsWith("Basic ")) {
        const QByteArray pair = QByteArray::fromBase64(value.mid(6));
        // An API key is sent as the Basic user name with an empty password, so the decoded pair
        // must end in a colon, which is cut off before the lookup. "abc:" is looked up as "abc",
        // while "abc:x" is refused.
        return pair.endsWith(':') && m_apiKeys.contains(QString::fromUtf8(pair.chopped(1)));
    }
    return false;
}

// The order of the checks matters to tests: hold, then forced rejections, then credentials, then
// the prepared answer, then the routes.
std::optional<HttpResponse> DmdataStandin::answerApi(const HttpRequest& request) {
    if (request.headers.count("accept") == 0 ||
        request.headers.at("accept") != "application/json") {
        findings.append(QStringLiteral("api: no Accept application/json"));
    }
    // Held requests return before the counter below, so they do not use up a forced rejection.
    if (holdApiRequests) {
        return std::nullopt;
    }
    if (rejectNextApiRequests > 0) {
        --rejectNextApiRequests;
        return standinApiError(401, QStringLiteral("Unauthorized"));
    }
    if (!authorised(request)) {
        return standinApiError(401, QStringLiteral("Unauthorized"));
    }
    // Reached by authorised requests alone, so one turned away with 401 leaves the prepared answer
    // for the next. It is copied before the reset because the reset destroys it.
    if (nextApiAnswer) {
        const HttpResponse answer = *nextApiAnswer;
        nextApiAnswer.reset();
        return answer;
    }
    const QString path = standinPathOf(request.target);
    if (request.method == "GET" && path == QLatin1String("/v2/contract")) {
        return standinJsonAnswer(200,
                                 {{"responseId", "r1"}, {"status", "ok"}, {"items", contracts}});
    }
    if (request.method == "POST" && path == QLatin1String("/v2/socket")) {
        const nlohmann::json body =
            nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
        // Parsing runs with exceptions off, so malformed JSON comes back as a discarded value,
        // which is not an object and ends in the same 400.
        if (!body.is_object() || !body.contains("classifications") || !body.contains("types")) {
            findings.append(QStringLiteral("socket.start: body ") +
                            QString::fromUtf8(request.body));
            return standinApiError(400, QStringLiteral("invalid body"));
        }
        // The first socket gets id 100 and ticket-100. It counts as open from here on, before the
        // client has connected its channel.
        const qint64 id = m_nextSocketId++;
        const QString ticket = QStringLiteral("ticket-%1").arg(id);
        m_tickets[ticket] = id;
        openSockets.insert(id);
        QUrl url = m_sockets.serverUrl();
        url.setScheme(QStringLiteral("wss"));
        url.setQuery(QStringLiteral("ticket=") + ticket);
        return standinJsonAnswer(200, {{"status", "ok"},
                                       {"ticket", ticket.toStdString()},
                                       {"websocket",
                                        {{"id", id},
                                         {"url", url.toString().toStdString()},
                                         {"protocol", {"dmdata.v2"}},
                                         {"expiration", 300}}}});
    }
    if (request.method == "DELETE" && path.startsWith(QLatin1String("/v2/socket/"))) {
        // The prefix "/v2/socket/" is 11 characters long, so "/v2/socket/100" gives 100. Text that
        // is not a number gives 0, which is below the first id and ends in 404.
        const qint64 id = path.mid(11).toLongLong();
        if (openSockets.erase(id) == 0) {
            return standinApiError(404, QStringLiteral("socket not found"));
        }
        // The id set on the channel when it was accepted links it to this socket. If the client
        // never connected, the loop finds nothing and the reply is still 200.
        for (QWebSocket* channel : channels()) {
            if (channel->property("socketId").toLongLong() == id) {
                channel->close();
            }
        }
        return standinJsonAnswer(200, {{"status", "ok"}});
    }
    return standinApiError(404, QStringLiteral("no such route"));
}

void DmdataStandin::acceptChannel() {
    while (QWebSocket* channel = m_sockets.nextPendingConnection()) {
        channel->setParent(this);
        const QString ticket =
            QUrlQuery(channel->requestUrl()).queryItemValue(QStringLiteral("ticket"));
        const auto found = m_tickets.find(ticket);
        // A rejected channel is closed without being added to m_channels, so it gets no
        // broadcasts. A ticket refused for its subprotocol stays usable, as it is erased further
        // down.
        if (found == m_tickets.end() || channel->subprotocol() != QLatin1String("dmdata.v2")) {
            findings.append(QStringLiteral("channel: ticket or subprotocol wrong"));
            channel->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        const qint64 id = found->second;
        // Each ticket opens one channel; a reconnect needs a new socket request.
        m_tickets.erase(found);
        channel->setProperty("socketId", id);
        connect(channel, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { received.append(text); });
        m_channels.append(channel);
        // The start message goes out after the channel is registered and its receive handler
        // connected, so a client's quick reply to it is recorded.
        channel->sendTextMessage(QString::fromStdString(nlohmann::json{
            {"type", "start"},
            {"socketId", id},
            {"classifications", {"eew.forecast"}}}.dump()));
    }
}

// Builds a new list on each call, so callers can close channels while looping over it. Channels
// that were deleted or are no longer connected stay in m_channels and are skipped here.
QList<QWebSocket*> DmdataStandin::channels() const {
    QList<QWebSocket*> open;
    for (const QPointer<QWebSocket>& channel : m_channels) {
        if (channel && channel->state() == QAbstractSocket::ConnectedState) {
            open.append(channel.data());
        }
    }
    return open;
}

void DmdataStandin::sendToAll(const nlohmann::json& message) {
    for (QWebSocket* channel : channels()) {
        channel->sendTextMessage(QString::fromStdString(message.dump()));
    }
}

void DmdataStandin::closeChannels() {
    for (QWebSocket* channel : channels()) {
        channel->close();
    }
}

// The head is the same for each packing; what changes is the body and the compression and encoding
// fields that tell a client how to undo it.
nlohmann::json DmdataEnvelope::data(const QString& id, const QString& type, const QByteArray& xml,
                                    Packing packing, bool test) {
    nlohmann::json message{{"type", "data"},
                           {"version", "2.0"},
                           {"classification", "telegram.earthquake"},
                           {"id", id.toStdString()},
                           {"head",
                            {{"type", type.toStdString()},
                             {"author", "JPOS"},
                             {"time", "2024-06-13T01:00:00.000Z"},
                             {"test", test},
                             {"xml", true}}},
                           {"format", "xml"}};
    switch (packing) {
        case Packing::Base64Gzip:
            message["compression"] = "gzip";
            message["encoding"] = "base64";
            message["body"] = gzipBytes(xml).toBase64().toStdString();
            break;
        case Packing::Base64Zip:
            message["compression"] = "zip";
            message["encoding"] = "base64";
            message["body"] =
                zipBytes({{type + QStringLiteral(".xml"), xml}}).toBase64().toStdString();
            break;
        case Packing::PlainText:
            // Plain text carries an explicit null for compression, so the key is present in all
            // three packings.
            message["compression"] = nullptr;
            message["encoding"] = "utf-8";
            message["body"] = xml.toStdString();
            break;
    }
    return message;
}

QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(target);
        throw std::runtime_error("zipBytes: open");
    }
    // zip_close gives up the archive's own reference to the buffer. The extra reference taken here
    // keeps the buffer alive to be read afterwards, and is why the paths below free target
    // themselves.
    zip_source_keep(target);
    for (const auto& [name, data] : entries) {
        // The source points at the caller's bytes without copying them, and libzip reads them
        // during zip_close. The entries must stay unchanged until then.
        zip_source_t* entry =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (entry == nullptr ||
            zip_file_add(archive, name.toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over the entry once it has been added; after a failed add it still
            // belongs to this function.
            zip_source_free(entry);
            zip_discard(archive);
            zip_source_free(target);
            throw std::runtime_error("zipBytes: add");
        }
    }
    if (zip_close(archive) < 0) {
        // A failed close leaves the archive open, so it has to be discarded separately.
        zip_discard(archive);
        zip_source_free(target);
        throw std::runtime_error("zipBytes: close");
    }
    QByteArray out;
    zip_stat_t stat;
    // The finished archive can be read after the close. If the buffer cannot be examined or
    // opened, the result is an empty array.
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        out.resize(static_cast<qsizetype>(stat.size));
        zip_source_read(target, out.data(), stat.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    return out;
}

}  // namespace varnek::testing
