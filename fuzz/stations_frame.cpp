// The live station frame reader: unpacking {"size", "gzip"} and reading every network's
// frame. The first four bytes are the declared size (big-endian; with the top bit up to
// just past the cap, else below 64 KiB so most runs do not allocate a whole cap); the
// rest is the gzip stream, which is base64-encoded here as the service sends it.

#include <QString>

#include "feed_fuzz_world.h"
#include "services/stations/station_feed.h"
#include "services/stations/station_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    if (size < 5) {
        return 0;
    }
    const quint32 raw =
        quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | quint32(data[3]);
    const qint64 declared =
        qint64((raw & 0x8000'0000U) != 0 ? raw % quint32(station_frames::kMaxFrameBytes + 2)
                                         : raw % 0x1'0000U);
    const nlohmann::json resource = {
        {"size", declared},
        {"gzip", QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4))
                     .toBase64()
                     .toStdString()}};
    try {
        const nlohmann::json frames = station_frames::unpack(resource);
        fuzz::promise(frames.is_object(), "an unpacked frame is an object");
        fuzz::promise(declared >= 1 && declared <= station_frames::kMaxFrameBytes,
                      "only a size within the cap is taken");
        for (const station_frames::FrameSource& source : station_frames::stationFrameSources) {
            const auto member = frames.find(source.payloadKey);
            if (member == frames.end() || !member->is_object()) {
                continue;
            }
            const StationSourceFrame frame =
                StationSourceFrame::fromFeed(QString::fromLatin1(source.stationKind), *member);
            for (const Station& station : frame.stations) {
                fuzz::promise(station.kind == QLatin1String(source.stationKind),
                              "every station has its network's kind");
            }
        }
    } catch (...) {
        fuzz::promiseFormatRefusal(std::current_exception());
    }
    return 0;
}
