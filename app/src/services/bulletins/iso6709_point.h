#pragma once

#include <QString>

#include <optional>

namespace varnek {

// A point as JMA writes it in ISO 6709 ("+35.7+139.8-10000/").
struct Iso6709Point {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> depthKm{};  // from the height in metres; none without one
};

namespace iso6709_point {

// The point of a coordinate text: two or three signed numbers and an optional
// closing "/". A first number beyond 90 means both numbers are in degree-minute
// form (ddmm.m), their signs kept. None for an empty text (no position given);
// FormatError "JMA XML: coordinate ..." for anything else that is no point,
// minutes of 60 or more, or a position off the globe.
std::optional<Iso6709Point> read(const QString& text);

}  // namespace iso6709_point
}  // namespace varnek
