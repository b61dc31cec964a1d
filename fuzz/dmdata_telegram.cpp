// The DMDATA realtime channel's "data" message: a JSON object whose body is
// base64 or plain text, compressed with gzip, as a ZIP archive or not at all.
// Whatever arrives, the reader answers a telegram or none and never throws.

#include <QString>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "services/dmdata/telegrams/dmdata_telegram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    const nlohmann::json message = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (message.is_discarded()) {
        return 0;
    }
    const std::optional<DmdataTelegram> telegram = dmdata_telegram::decodeTelegram(message);
    if (telegram) {
        fuzz::promise(!telegram->type.isEmpty(), "a telegram names its type");
        fuzz::promise(telegram->body.contains(u'<'), "a telegram body carries markup");
    }
    return 0;
}
