/*
 * Makes the authorised calls to the REST API: listing contracts, and opening and closing a
 * realtime socket. Each call wraps its request in a builder that takes an authorisation header,
 * and send() runs that builder, a second time if the token had to be renewed. The answer then goes
 * through dmdata_rest::decode(), where HTTP and API errors become exceptions.
 */
#include "services/dmdata/dmdata_rest_client.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "clock/clock.h"
#include "services/dmdata/auth/dmdata_auth.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_protocol.h"
#include "services/dmdata/dmdata_rest_answer.h"

namespace varnek {

namespace {

constexpr int kUnauthorized = 401;
constexpr int kNotFound = 404;

nlohmann::json dmdataJsonList(const QStringList& texts) {
    // Starting from array() makes an empty list come out as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const QString& text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

}  // namespace

DmdataRestClient::DmdataRestClient(Clock& clock, DmdataAuth& auth,
                                   std::shared_ptr<HttpClient> client, QUrl apiBase)
    : m_clock(clock), m_auth(auth), m_client(std::move(client)), m_apiBase(std::move(apiBase)) {}

// The builder may be called twice, so it must be repeatable and must not give away what it
// captured. It is taken by value to live in the coroutine through each suspension.
QCoro::Task<DmdataAnswer> DmdataRestClient::send(Builder builder) {
    const AliveGuard alive(m_lifetime);
    // Called after a suspension and before members are used again, because the client may have
    // been destroyed meanwhile; the exception then ends the call.
    const auto stillHere = [&alive] {
        if (!alive) {
            throw ObjectGone();
        }
    };
    const QString first = co_await m_auth.authorizationHeader();
    stillHere();
    DmdataAnswer answer = co_await builder(first);
    stillHere();
    // Only an OAuth token can be renewed, so a 401 for an API key goes straight back to the
    // caller. There is one renewal: a second 401 is returned and fails in decode().
    if (answer.status == kUnauthorized && m_auth.credentials().mode == DmdataAuthMode::oauth2) {
        co_await m_auth.refreshAccessToken();
        stillHere();
        const QString renewed = co_await m_auth.authorizationHeader();
        stillHere();
        answer = co_await builder(renewed);
    }
    co_return answer;
}

// The parameters are values because a coroutine may outlive its caller's arguments.
QCoro::Task<DmdataAnswer> DmdataRestClient::request(QByteArray method, QString path,
                                                    QByteArray body, QString authorization,
                                                    qint64 limitMs) {
    PreparedRequest prepared;
    prepared.method = std::move(method);
    prepared.url = m_apiBase;
    // Replaces whatever path the base address has; it does not append to it.
    prepared.url.setPath(path);
    prepared.headers.append(qMakePair(QByteArray("Authorization"), authorization.toUtf8()));
    prepared.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (!body.isEmpty()) {
        prepared.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    prepared.body = std::move(body);
    co_return co_await dmdata_http::exchange(*m_client, m_clock, std::move(prepared), limitMs);
}

QCoro::Task<QList<DmdataContract>> DmdataRestClient::fetchContracts() {
    // Named, not a temporary: GCC 12 destroys temporaries of a co_await expression twice.
    const Builder listContracts = [this](QString authorization) {
        return request("GET", QString::fromLatin1(dmdata_protocol::kContractPath), {},
                       std::move(authorization), kRequestLimitMs);
    };
    const DmdataAnswer answer = co_await send(listContracts);
    co_return dmdata_rest::contractsFrom(dmdata_rest::decode(answer));
}

QCoro::Task<DmdataSocketTicket> DmdataRestClient::startSocket(DmdataCapabilities capabilities) {
    const QStringList classifications = capabilities.classifications();
    const QStringList types = capabilities.types();
    // Tested before sending, so without a usable kind no request is made.
    if (classifications.isEmpty() || types.isEmpty()) {
        throw DmdataException(QStringLiteral("没有可用于订阅的配信区分"));
    }
    // The ordered type writes the fields in the order they are set; plain nlohmann::json would
    // sort them by name.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["classifications"] = dmdataJsonList(classifications);
    body["types"] = dmdataJsonList(types);
    body["test"] = "no";
    body["formatMode"] = "raw";
    body["appName"] = "Varnek";
    const QByteArray bodyBytes = QByteArray::fromStdString(body.dump());
    // Holds its own copy of the bytes, so a repeat after a token renewal sends the same body.
    const Builder start = [this, bodyBytes](QString authorization) {
        return request("POST", QString::fromLatin1(dmdata_protocol::kSocketPath), bodyBytes,
                       std::move(authorization), kRequestLimitMs);
    };
    const DmdataAnswer answer = co_await send(start);
    co_return dmdata_rest::socketTicketFrom(dmdata_rest::decode(answer));
}

QCoro::Task<void> DmdataRestClient::closeSocket(qint64 socketId) {
    try {
        // Errors such as a timeout or a refused request end here, so callers can close a socket
        // without handling failures.
        co_await closeQuietly(socketId);
    } catch (const std::exception&) {
        // A socket the server still holds expires there on its own.
    }
}

// Despite its name this one throws; closeSocket() does the swallowing.
QCoro::Task<void> DmdataRestClient::closeQuietly(qint64 socketId) {
    const QString path =
        QString::fromLatin1(dmdata_protocol::kSocketPath) + u'/' + QString::number(socketId);
    const Builder close = [this, path](QString authorization) {
        return request("DELETE", path, {}, std::move(authorization), kCloseLimitMs);
    };
    const DmdataAnswer answer = co_await send(close);
    // A 404 means the server no longer has the socket, which is the wanted result. For other
    // answers decode() is called only for the errors it throws.
    if (answer.status != kNotFound) {
        dmdata_rest::decode(answer);
    }
}

}  // namespace varnek
