#pragma once

#include <QString>

#include <array>

#include <nlohmann/json_fwd.hpp>

namespace varnek::station_frames {

// A remote station network of the live frames: its member of a frame and the kind its
// stations are given.
struct FrameSource {
    const char* payloadKey;
    const char* stationKind;
};

// In the order a frame's members are taken, which decides what a frame that breaks
// half-way still changes.
inline constexpr std::array<FrameSource, 5> stationFrameSources{{
    {"palert", "palert"},
    {"kmaStations", "kma"},
    {"knet", "knet"},
    {"snet", "snet"},
    {"seisjs", "seisjs"},
}};

inline constexpr qint64 kMaxFrameBytes = 2'097'152;
inline constexpr qint64 kMaxFrameTextChars = 3'145'728;

// The JSON object of one live resource {"size", "gzip"}: "gzip" is standard base64 of a
// gzip stream of exactly "size" bytes of UTF-8 JSON. Both bounds are checked before
// anything is decoded, and inflating stops at the first byte beyond "size". Fails with
// TypeError for mistyped members, FormatError "Invalid station frame size", "Station frame
// exceeds declared size", "Station frame size mismatch", or the decoders' own format errors.
nlohmann::json unpack(const nlohmann::json& data);

}  // namespace varnek::station_frames
