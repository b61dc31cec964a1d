#include "services/dmdata/dmdata_rest_client.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "io/format_error.h"
#include "io/json_text.h"
#include "services/dmdata/dmdata_auth.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_protocol.h"

namespace varnek {

namespace {

constexpr int kUnauthorized = 401;
constexpr int kNotFound = 404;

// A JSON number truncated toward zero, none for anything else or out of range.
std::optional<qint64> dmdataTruncated(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        constexpr double kLimit = 9.2e18;
        if (std::isfinite(number) && std::abs(number) < kLimit) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

nlohmann::json dmdataJsonList(const QStringList& texts) {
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

QCoro::Task<DmdataAnswer> DmdataRestClient::send(Builder builder) {
    const QString first = co_await m_auth.authorizationHeader();
    DmdataAnswer answer = co_await builder(first);
    if (answer.status == kUnauthorized && m_auth.credentials().mode == DmdataAuthMode::oauth2) {
        co_await m_auth.refreshAccessToken();
        const QString renewed = co_await m_auth.authorizationHeader();
        answer = co_await builder(renewed);
    }
    co_return answer;
}

QCoro::Task<DmdataAnswer> DmdataRestClient::request(QByteArray method, QString path,
                                                    QByteArray body, QString authorization,
                                                    qint64 limitMs) {
    PreparedRequest prepared;
    prepared.method = std::move(method);
    prepared.url = m_apiBase;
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
    const nlohmann::json object = dmdata_rest::decode(answer);
    QList<DmdataContract> contracts;
    const auto items = object.find("items");
    if (items == object.end() || !items->is_array()) {
        co_return contracts;
    }
    for (const nlohmann::json& item : *items) {
        if (!item.is_object()) {
            continue;
        }
        DmdataContract contract;
        if (const auto found = item.find("classification"); found != item.end()) {
            contract.classification = json_text::toText(*found);
        }
        if (const auto found = item.find("planName"); found != item.end()) {
            contract.planName = json_text::toText(*found);
        }
        const auto valid = item.find("isValid");
        contract.isValid = valid != item.end() && valid->is_boolean() && valid->get<bool>();
        contracts.append(contract);
    }
    co_return contracts;
}

QCoro::Task<DmdataSocketTicket> DmdataRestClient::startSocket(DmdataCapabilities capabilities) {
    const QStringList classifications = capabilities.classifications();
    const QStringList types = capabilities.types();
    if (classifications.isEmpty() || types.isEmpty()) {
        throw DmdataException(QStringLiteral("没有可用于订阅的配信区分"));
    }
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["classifications"] = dmdataJsonList(classifications);
    body["types"] = dmdataJsonList(types);
    body["test"] = "no";
    body["formatMode"] = "raw";
    body["appName"] = "Varnek";
    const QByteArray bodyBytes = QByteArray::fromStdString(body.dump());
    const Builder start = [this, bodyBytes](QString authorization) {
        return request("POST", QString::fromLatin1(dmdata_protocol::kSocketPath), bodyBytes,
                       std::move(authorization), kRequestLimitMs);
    };
    const DmdataAnswer answer = co_await send(start);
    const nlohmann::json object = dmdata_rest::decode(answer);
    DmdataSocketTicket ticket;
    const auto websocket = object.find("websocket");
    if (websocket != object.end() && websocket->is_object()) {
        if (const auto id = websocket->find("id"); id != websocket->end()) {
            ticket.id = dmdataTruncated(*id).value_or(0);
        }
        if (const auto url = websocket->find("url"); url != websocket->end()) {
            ticket.url = json_text::toText(*url);
        }
    }
    co_return ticket;
}

QCoro::Task<void> DmdataRestClient::closeSocket(qint64 socketId) {
    try {
        co_await closeQuietly(socketId);
    } catch (const std::exception&) {
        // A socket the server still holds expires there on its own.
    }
}

QCoro::Task<void> DmdataRestClient::closeQuietly(qint64 socketId) {
    const QString path =
        QString::fromLatin1(dmdata_protocol::kSocketPath) + u'/' + QString::number(socketId);
    const Builder close = [this, path](QString authorization) {
        return request("DELETE", path, {}, std::move(authorization), kCloseLimitMs);
    };
    const DmdataAnswer answer = co_await send(close);
    if (answer.status != kNotFound) {
        dmdata_rest::decode(answer);
    }
}

namespace dmdata_rest {

nlohmann::json decode(const DmdataAnswer& answer) {
    if (answer.status < 200 || answer.status > 299) {
        throw dmdataError(answer.status, answer.body);
    }
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(answer.body.begin(), answer.body.end());
    } catch (const nlohmann::json::parse_error& error) {
        throw FormatError(std::string("DMDATA answer is not JSON: ") + error.what());
    }
    if (!object.is_object()) {
        throw DmdataException(QStringLiteral("响应不是 JSON 对象"));
    }
    const auto status = object.find("status");
    if (status == object.end() || !status->is_string() || status->get<std::string>() != "error") {
        return object;
    }
    QString message = QStringLiteral("API 返回 error");
    std::optional<int> code;
    const auto error = object.find("error");
    if (error != object.end() && error->is_object()) {
        if (const auto text = error->find("message"); text != error->end()) {
            message = json_text::toText(*text);
        }
        if (const auto number = error->find("code"); number != error->end()) {
            if (const std::optional<qint64> value = dmdataTruncated(*number)) {
                code = static_cast<int>(std::clamp<qint64>(*value, INT_MIN, INT_MAX));
            }
        }
    }
    throw DmdataException(message, code);
}

}  // namespace dmdata_rest
}  // namespace varnek
