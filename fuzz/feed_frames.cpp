// The feed's frame splitter. The first byte sets where the body is cut into
// blocks; the rest is the body. What it gives joins back to the body exactly,
// every frame within the length limits; it refuses with a format error only.

#include <algorithm>

#include "feed_fuzz_world.h"
#include "services/feed/catalog_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    if (size == 0) {
        return 0;
    }
    const qsizetype stride = qsizetype(data[0]) + 1;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QList<QByteArray> blocks;
    for (qsizetype at = 0; at < body.size(); at += stride) {
        blocks.append(body.mid(at, stride));
    }
    auto outcome = fuzz::drained(catalog_frames::frames(testing::blocksOf(blocks)));
    fuzz::promiseFormatRefusal(outcome.error);
    QByteArray joined;
    for (const QByteArray& frame : outcome.items) {
        promise(frame.size() >= qsizetype(catalog_frames::kMinFrameSize) &&
                    frame.size() <= qsizetype(catalog_frames::kMaxFrameSize),
                "a frame is within the limits");
        joined += testing::lengthPrefixed(frame);
    }
    promise(outcome.error ? body.startsWith(joined) : joined == body,
            "the frames join back to the body");
    return 0;
}
