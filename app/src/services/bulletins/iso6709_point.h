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

// The point of a coordinate text. A first number beyond 90 means both numbers
// are in degree-minute form (ddmm.m), their signs kept. None with fewer than
// two numbers or a position off the globe.
std::optional<Iso6709Point> read(const QString& text);

}  // namespace iso6709_point
}  // namespace varnek
