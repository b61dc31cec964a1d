/*
 * Turns one packed live resource into a list of per-network updates. The resource is unpacked
 * once, then each known network is looked up in table order and yields a switch-off, a new frame
 * or nothing. An exception ends the loop, and the updates gathered before it are returned with the
 * broken flag set.
 */
#include "services/stations/station_frame_decode.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "services/stations/station_frames.h"

namespace varnek::station_frames {
namespace {

// A frame that names its own validity never counts as fresh for longer after it arrived.
constexpr qint64 kLongestFrameLifeMs = 20'000;

// The frame's own "validUntil" when it is an integer; one beyond 64 bits counts as the
// farthest instant.
std::optional<qint64> namedFrameValidity(const nlohmann::json& frame) {
    const auto validUntil = frame.find("validUntil");
    if (validUntil == frame.end() || !validUntil->is_number_integer()) {
        return std::nullopt;
    }
    // Converting such a value to qint64 would wrap it to a negative one, and the frame would look
    // long expired.
    if (validUntil->is_number_unsigned() &&
        validUntil->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
        return std::numeric_limits<qint64>::max();
    }
    return validUntil->get<qint64>();
}

}  // namespace

DecodedResource decodeResource(const nlohmann::json& data, qint64 expiresAt, qint64 arrivalMs) {
    DecodedResource decoded;
    try {
        const nlohmann::json members = unpack(data);
        for (const FrameSource& source : stationFrameSources) {
            const auto member = members.find(source.payloadKey);
            if (member == members.end()) {
                continue;
            }
            const QString key = QString::fromLatin1(source.payloadKey);
            if (member->is_boolean() && !member->get<bool>()) {
                decoded.updates.append(NetworkUpdate{.sourceKey = key, .frame = std::nullopt});
                continue;
            }
            if (!member->is_object()) {
                continue;
            }
            qint64 until = expiresAt;
            if (const std::optional<qint64> named = namedFrameValidity(*member)) {
                // A named validity replaces expiresAt, even a shorter one. With arrival at
                // 100'000, a validUntil of 130'000 is cut to 120'000, while 110'000 stands.
                until = std::min(*named, arrivalMs + kLongestFrameLifeMs);
            }
            // Checked before the rows are read, so a stale member with malformed rows is skipped
            // and does not break the resource.
            if (arrivalMs >= until) {
                continue;
            }
            decoded.updates.append(NetworkUpdate{
                .sourceKey = key,
                .frame =
                    StationSourceFrame::fromFeed(QString::fromLatin1(source.stationKind), *member),
                .until = until});
        }
    } catch (const std::exception&) {
        decoded.broken = true;
    }
    return decoded;
}

}  // namespace varnek::station_frames
