/*
 * Turns raw REST answers into contracts and socket tickets. decode() comes first and throws for
 * HTTP errors, unreadable bodies and errors the API reports inside a successful answer; the two
 * readers then take the object it returns. They are lenient where decode() is strict: missing or
 * odd fields leave default values instead of failing.
 */
#include "services/dmdata/dmdata_rest_answer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_depth.h"
#include "io/json/json_text.h"
#include "services/dmdata/dmdata_exception.h"

namespace varnek::dmdata_rest {

namespace {

// A JSON number truncated toward zero, none for anything else or out of range.
std::optional<qint64> dmdataTruncated(const nlohmann::json& value) {
    // Unsigned numbers must be tested first, since is_number_integer() is true for them as well
    // and would skip the range check.
    if (value.is_number_unsigned()) {
        // Past the signed range the conversion would wrap to a negative number.
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::optional(qint64(number))
                   : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // Just below 2^63, about 9.223e18, so the cast stays within range. 3.9 gives 3 and -3.9
        // gives -3.
        constexpr double kLimit = 9.2e18;
        if (std::isfinite(number) && std::abs(number) < kLimit) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

}  // namespace

nlohmann::json decode(const DmdataAnswer& answer) {
    if (answer.status < 200 || answer.status > 299) {
        throw dmdataError(answer.status, answer.body);
    }
    // Measured on the raw text, so a body nested too deeply is turned away before a tree is built
    // from it.
    if (!json_depth::within(std::string_view(answer.body.constData(), answer.body.size()))) {
        throw FormatError("DMDATA answer nests too deeply");
    }
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(answer.body.begin(), answer.body.end());
    } catch (const nlohmann::json::exception& error) {
        // Malformed text, and numbers past a double's range ("1e380"), which fail apart.
        throw FormatError(std::string("DMDATA answer is not JSON: ") + error.what());
    }
    if (!object.is_object()) {
        throw DmdataException(QStringLiteral("响应不是 JSON 对象"));
    }
    const auto status = object.find("status");
    // Only the exact string "error" marks a failure; an object with no status, or a status of
    // another type, is returned as it is.
    if (status == object.end() || !status->is_string() || status->get<std::string>() != "error") {
        return object;
    }
    // Stays in use when the answer has no error object or that object has no message.
    QString message = QStringLiteral("API 返回 error");
    std::optional<int> code;
    const auto error = object.find("error");
    if (error != object.end() && error->is_object()) {
        if (const auto text = error->find("message"); text != error->end()) {
            message = json_text::toText(*text);
        }
        if (const auto number = error->find("code"); number != error->end()) {
            if (const std::optional<qint64> value = dmdataTruncated(*number)) {
                // Codes beyond int are pinned to its limits instead of wrapping: 5000000000
                // becomes 2147483647.
                code = static_cast<int>(std::clamp<qint64>(*value, INT_MIN, INT_MAX));
            }
        }
    }
    throw DmdataException(message, code);
}

QList<DmdataContract> contractsFrom(const nlohmann::json& object) {
    QList<DmdataContract> contracts;
    const auto items = object.find("items");
    if (items == object.end() || !items->is_array()) {
        return contracts;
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
        // Only a JSON true counts. A missing field, the number 1 or the string "true" leaves the
        // contract invalid, yet it is still listed.
        contract.isValid = valid != item.end() && valid->is_boolean() && valid->get<bool>();
        contracts.append(contract);
    }
    return contracts;
}

DmdataSocketTicket socketTicketFrom(const nlohmann::json& object) {
    DmdataSocketTicket ticket;
    const auto websocket = object.find("websocket");
    if (websocket != object.end() && websocket->is_object()) {
        if (const auto id = websocket->find("id"); id != websocket->end()) {
            // An id that is missing, not a number or out of range becomes 0.
            ticket.id = dmdataTruncated(*id).value_or(0);
        }
        if (const auto url = websocket->find("url"); url != websocket->end()) {
            ticket.url = json_text::toText(*url);
        }
    }
    return ticket;
}

}  // namespace varnek::dmdata_rest
