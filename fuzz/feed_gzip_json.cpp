// The compressed resource reader. The first four bytes are the declared size
// (big-endian; with the top bit up to just past the cap, else below 64 KiB so
// most runs do not allocate a whole cap); the rest is the gzip stream, which
// is base64url-encoded here as the server sends it. The expansion is held to
// the declared size and refusals are format errors.

#include "feed_fuzz_world.h"
#include "services/feed/feed_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    if (size < 5) {
        return 0;
    }
    const quint32 raw =
        quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | quint32(data[3]);
    const qint64 declared =
        qint64((raw & 0x8000'0000U) != 0 ? raw % quint32(feed_json::kMaxExpandedBytes + 2)
                                         : raw % 0x1'0000U);
    const std::string encoded =
        catalogBase64(QByteArrayView(data + 4, qsizetype(size - 4))).toStdString();
    try {
        const nlohmann::json value = feed_json::decodeFeedJson(encoded, declared);
        fuzz::promise(!value.is_discarded(), "an accepted resource is JSON");
        fuzz::promise(declared >= 1 && declared <= feed_json::kMaxExpandedBytes,
                      "only a size within the cap is taken");
    } catch (...) {
        fuzz::promiseFormatRefusal(std::current_exception());
    }
    return 0;
}
