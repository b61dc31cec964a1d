#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json.hpp>

#include "products/wx_frames.h"

// The weather overlays' frame lists as the feed relays them. The reader is strict: a missing
// required member, a value of the wrong type or an image that is not canonical standard base64
// fails the whole list with a format error, as does a list without frames.
namespace varnek::wx_frames_wire {

// "weather.<kind>.<n>" with n clamped to 1…72, ".refresh" appended when asked.
QString weatherScope(const QString& kind, int frameCount, bool refresh);

WxFrame frameFromFeed(const nlohmann::json& object);
WxFrames framesFromFeed(const std::optional<nlohmann::json>& data);

// The length of all image texts of a frame list, whatever else the list holds.
qsizetype imageTextBytes(const std::optional<nlohmann::json>& data);

}  // namespace varnek::wx_frames_wire
