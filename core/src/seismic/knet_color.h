#pragma once

#include <cstdint>
#include <utility>

// K-NET intensity maps paint each station on a colour scale; these read such a
// colour back to the value it stands for.
namespace varnek_core::seismic::forecast {

// Position on the K-NET colour scale: 0 stands for intensity -3 / 0.01 gal and
// 1 for intensity 7 / 1000 gal; dark reds lie above 1. Dark, grey and pale
// colours are not on the scale and give 0.
double color_to_position(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

struct ShindoPga {
    double intensity;  // instrumental intensity
    double pga_gal;
};

ShindoPga knet_color_to_shindo_pga(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace varnek_core::seismic::forecast
