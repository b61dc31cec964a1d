// The readers of the feed's product resources. The first byte picks the reader (modulo their
// count, in the order of kReaders); the rest is the resource's JSON data, none when empty.
// Each reader gives records that keep its promises, or fails with a format error and never
// anything else. One target rather than one per reader: they share the input's form and
// differ only in the reader that gets it, and a crash's first byte names its reader.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "feed_fuzz_world.h"
#include "products/jma/jma_shindo_codes.h"
#include "services/products/cenc/cenc_records.h"
#include "services/products/jma_shindo/jma_shindo_wire.h"
#include "services/products/jshis/ground_info.h"
#include "services/products/moment_tensors/moment_tensor_records.h"
#include "services/products/typhoon/typhoon_wire.h"
#include "services/products/weather/wx_frames_wire.h"

namespace {

using namespace varnek;
using fuzz::promise;
using Data = std::optional<nlohmann::json>;

// The event and typhoon the seeds' report and track belong to.
constexpr qint64 kReportEventId = 1001;
const QString kTyphoonId = QStringLiteral("202411");

// Holds for any intensity report, so both the report reader and the latest reader pass theirs
// through here.
void promiseIntensityReport(const CencIntensityReport& report) {
    const QList<qint64> degrees = report.degrees();
    // Sorted when read backwards means descending, and no equal neighbours makes that strict: 9,
    // 7, 5 passes, 7, 9 fails the first test and 9, 7, 7 the second.
    promise(std::is_sorted(degrees.rbegin(), degrees.rend()) &&
                std::adjacent_find(degrees.begin(), degrees.end()) == degrees.end(),
            "degrees are distinct, strongest first");
    // With no degrees the strongest is 0, and a negative first degree is raised to 0 as well.
    promise(report.maxDegree() == std::max<qint64>(0, degrees.value(0, 0)),
            "the strongest degree leads the degrees");
    // A report may have no bounds. Equal edges are allowed, so a single point is still a box.
    if (const std::optional<CencGeoBounds> box = report.bounds()) {
        promise(box->north >= box->south && box->east >= box->west, "bounds are a box");
    }
}

void readCencCatalog(const Data& data) {
    for (const CencEvent& event : cenc_records::catalogFrom(data)) {
        promise(event.originAt.isValid(), "an event has an origin time");
    }
}

void readCencReport(const Data& data) {
    const CencIntensityReport report = cenc_records::reportFrom(data, kReportEventId);
    promise(report.eventId == kReportEventId, "a report is of the event asked for");
    promiseIntensityReport(report);
}

void readCencLatest(const Data& data) {
    // This reader takes a whole feed resource and not just its data, so the data is wrapped first.
    const CencLatest latest = cenc_records::latestFrom(FeedResource{data, 1});
    // No latest item is a valid answer; there is then nothing more to check.
    if (latest.item) {
        promise(latest.item->event.id == latest.item->report.eventId,
                "the latest report is of the latest event");
        promiseIntensityReport(latest.item->report);
    }
}

void readMomentTensors(const Data& data) {
    for (const MomentTensorSolution& solution : moment_tensor_records::catalogFrom(data)) {
        promise(solution.mtId != 0, "every solution has an id");
        // What the views draw first: the tensor and its axes from the feed's numbers.
        solution.beachballTensor();
        solution.beachballTAxis();
        solution.beachballPAxis();
    }
}

void readOfficialBeachball(const Data& data) {
    const QByteArray png = moment_tensor_records::officialBeachballFrom(data);
    promise(png.size() <= moment_tensor_records::kMaxOfficialBeachballBytes,
            "a beachball picture is within its cap");
    // The reader has accepted the data by now, so the png member can be read without a check.
    // Comparing the text and not the bytes also catches a decoder that skips stray characters or
    // accepts missing padding, since toBase64 writes neither.
    promise(png.toBase64().toStdString() == (*data)["png"].get<std::string>(),
            "a beachball picture re-encodes to its text");
}

void readShindoSearch(const Data& data) {
    for (const JmaShindoCountRow& row : jma_shindo_wire::searchResultFromFeed(data).counts) {
        // Starts at the second column to compare neighbours, so a row with no column or one passes
        // as it is.
        for (qsizetype i = 1; i < row.counts.size(); ++i) {
            const std::optional<qsizetype> before = jmaShindoRank(row.counts[i - 1].first);
            const std::optional<qsizetype> after = jmaShindoRank(row.counts[i].first);
            // A column without a rank may follow anything, but a ranked one needs a ranked
            // neighbour before it that is not higher. Ranks 1, 3, none pass; 1, none, 3 fail at
            // the last pair.
            promise(!after || (before && *before <= *after),
                    "a count row keeps the scale's order, other columns after it");
        }
    }
}

void readShindoDetail(const Data& data) {
    const JmaShindoDetail detail = jma_shindo_wire::detailFromFeed(data);
    // What the station map draws from the record.
    qsizetype grouped = 0;
    for (const JmaShindoPrefGroup& group : detail.groupByPref()) {
        for (const JmaShindoStation& station : group.stations) {
            // A group without a prefecture code may hold only stations whose code is shorter than
            // four characters; in the other groups each station's code begins with the group's.
            promise(station.shindoChar == group.shindoChar &&
                        (group.prefCode.isEmpty() ? station.code.size() < 4
                                                  : station.code.startsWith(group.prefCode)),
                    "a station's group is of its prefecture and intensity");
        }
        grouped += group.stations.size();
    }
    // Compares totals, so a station left out of the groups or put in two of them changes the sum:
    // groups of 2 and 1 need exactly 3 stations in the record.
    promise(grouped == detail.stations.size(), "every station is in one prefecture group");
    qint64 counted = 0;
    for (const auto& [code, count] : detail.countByChar()) {
        counted += count;
    }
    promise(counted == detail.stations.size(), "every station is counted once");
    // Run for their effect on odd records only; there is no promise about what they return.
    detail.bounds();
    detail.maxChar();
}

void readShindoMaster(const Data& data) {
    const JmaShindoMaster master = jma_shindo_wire::masterFromFeed(data);
    promise(master.firstDate().isValid(), "the period has a first date");
}

void readTyphoonList(const Data& data) {
    for (const TyphoonBrief& brief : typhoon_wire::briefsFromFeed(data)) {
        // Null is not the same as empty for a QString: an empty id or name that was set passes
        // here.
        promise(!brief.id.isNull() && !brief.name.isNull(), "a typhoon has an id and a name");
    }
}

void readTyphoonTrack(const Data& data) {
    // The reader is told which typhoon is wanted, so the track is read against the fixed id of the
    // seeds.
    const Typhoon typhoon = typhoon_wire::trackFromFeed(data, kTyphoonId);
    promise(!typhoon.points.isEmpty(), "a track has points");
    for (const TyphoonPoint& point : typhoon.points) {
        promise(point.time.isValid(), "a track point has a time");
    }
}

void readWeatherFrames(const Data& data) {
    const WxFrames frames = wx_frames_wire::framesFromFeed(data);
    promise(!frames.frames.isEmpty(), "a frame list has frames");
    qsizetype imageText = 0;
    for (qsizetype i = 0; i < frames.frames.size(); ++i) {
        const WxFrame& frame = frames.frames[i];
        // The first test ties the zoom to the tile source, the second asks for exactly one of tile
        // source and pictures. A tile source without a zoom fails, and so does a frame with both
        // or with neither.
        promise(frame.tileSource.has_value() == frame.zoom.has_value() &&
                    frame.tileSource.has_value() != frame.images.has_value(),
                "a frame is a tile source with its zoom or pictures");
        if (frame.tileSource) {
            promise(frame.tileSource->startsWith(u"wx-"), "a tile source is a weather one");
            // A tile frame has no pictures, so going on would dereference an empty optional.
            continue;
        }
        // Uses the frame's own index in the JSON, so the reader must keep frames and pictures in
        // the feed's order and drop none.
        const nlohmann::json& images = (*data)["frames"][std::size_t(i)]["images"];
        for (qsizetype j = 0; j < frame.images->size(); ++j) {
            const QByteArray text = (*frame.images)[j].bytes.toBase64();
            promise(text.toStdString() == images[std::size_t(j)]["bytes"].get<std::string>(),
                    "a picture re-encodes to its text");
            // Adds up the base64 length, not the picture's size: 3 bytes of picture count as 4.
            imageText += text.size();
        }
    }
    promise(wx_frames_wire::imageTextBytes(data) == imageText,
            "the pictures' text is counted whole");
}

void readGroundInfo(const Data& data) {
    // Missing data is handed over as a JSON null, because this reader takes a json and not an
    // optional.
    const GroundInfo info = GroundInfo::fromJson(data.value_or(nullptr));
    // The cache file keeps the record as the text of toJson.
    const GroundInfo reread = GroundInfo::fromJson(nlohmann::json::parse(info.toJson().dump()));
    promise(reread == info, "a ground record reads back from its cache entry");
}

// The order is part of the input format, since the first byte is an index into it. With these
// twelve, 1 and 13 both pick readCencReport. A new reader goes at the end so that seeds with a
// first byte below twelve keep theirs.
constexpr std::array kReaders = {
    &readCencCatalog,       &readCencReport,   &readCencLatest,    &readMomentTensors,
    &readTyphoonList,       &readTyphoonTrack, &readWeatherFrames, &readGroundInfo,
    &readOfficialBeachball, &readShindoSearch, &readShindoDetail,  &readShindoMaster,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    Data resource;
    // An input of one byte leaves the resource without data, which is different from the text
    // null, where the data is there and is a JSON null.
    if (size > 1) {
        nlohmann::json value = nlohmann::json::parse(data + 1, data + size, nullptr, false);
        // Text that is no JSON is dropped here, because the readers take parsed data and have no
        // text to refuse.
        if (value.is_discarded()) {
            return 0;
        }
        resource = std::move(value);
    }
    try {
        kReaders[data[0] % kReaders.size()](resource);
    } catch (...) {
        // Catches everything so that the helper can judge the type of the error. A broken promise
        // does not end up here: it aborts and throws nothing.
        fuzz::promiseFormatRefusal(std::current_exception());
    }
    return 0;
}
