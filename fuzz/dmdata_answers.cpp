// What DMDATA's REST API answers and its realtime channel sends. The first byte picks the
// reader (modulo 2): a REST answer whose status comes from the next two bytes and whose body is
// the rest; a text message of the channel. An answer reads or fails with a DMDATA exception or a
// format error; a message reads as one the client acts on or as none.

#include <QByteArray>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_rest_answer.h"
#include "services/dmdata/dmdata_socket_message.h"

namespace {

using namespace varnek;
using fuzz::promise;

void readAnswer(const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    const DmdataAnswer answer{
        100 + ((data[0] << 8) | data[1]) % 500,
        QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2))};
    try {
        const nlohmann::json object = dmdata_rest::decode(answer);
        promise(answer.status >= 200 && answer.status <= 299 && object.is_object(),
                "only a 2xx answer of an object is accepted");
        const auto items = object.find("items");
        const qsizetype contracts = dmdata_rest::contractsFrom(object).size();
        promise(contracts == 0 || (items != object.end() && qsizetype(items->size()) >= contracts),
                "every contract is an item of the answer");
        dmdata_rest::socketTicketFrom(object);
    } catch (const DmdataException& refusal) {
        promise(!refusal.message().isEmpty(), "a refusal says why");
        promise(!refusal.body() || refusal.body()->size() <= 500,
                "a refusal keeps only an excerpt of the body");
        promise(!(answer.status < 200 || answer.status > 299) || refusal.code() == answer.status,
                "an HTTP refusal carries its status");
    } catch (const FormatError&) {
        promise(answer.status >= 200 && answer.status <= 299, "only a 2xx body must be JSON");
    }
}

void readMessage(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<DmdataSocketMessage> message = DmdataSocketMessage::read(text);
    if (!message) {
        return;
    }
    switch (message->kind) {
        case DmdataSocketMessage::Kind::Ping: {
            // The pong names the ping by the text read; a ping of that id reads as the same.
            const nlohmann::json ping = {{"type", "ping"}, {"pingId", message->text.toStdString()}};
            const std::optional<DmdataSocketMessage> again =
                DmdataSocketMessage::read(QString::fromStdString(ping.dump()));
            promise(again && again->kind == message->kind && again->text == message->text,
                    "a ping id written back reads the same");
            break;
        }
        case DmdataSocketMessage::Kind::Data:
            if (message->telegram) {
                promise(
                    !message->telegram->type.isEmpty() && message->telegram->body.contains(u'<'),
                    "a telegram names its type and carries markup");
            }
            break;
        case DmdataSocketMessage::Kind::Start:
        case DmdataSocketMessage::Kind::Error:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        readAnswer(data + 1, size - 1);
    } else {
        readMessage(data + 1, size - 1);
    }
    return 0;
}
