/*
 * Turns a JSON array of colour triples into a JSON array of [intensity, PGA] pairs, in the order
 * of the input. The text is decoded, parsed and read into Rgb values before any output is written,
 * so one bad element gives an error object and never a partial list. Read faults are caught inside
 * the guarded body; anything else that throws ends the process there.
 */
#include <algorithm>
#include <vector>

#include "api/c_text.h"
#include "api/export_guard.h"
#include "color/rgb.h"
#include "json/parser.h"
#include "json/read_error.h"
#include "json/schema.h"
#include "json/writer.h"
#include "seismic/knet_color.h"
#include "varnek_core.h"

namespace json = varnek_core::json;
using varnek_core::api::guarded;
using varnek_core::color::Rgb;

namespace {

constexpr std::string_view kTripleExpected = "an array of length 3";

// One colour is exactly three integers 0..255; channels are checked in order, so
// the first bad channel is the one reported.
Rgb read_rgb(const json::Value& value) {
    if (value.kind != json::Kind::Array) {
        throw json::ReadError::invalid_type(value, kTripleExpected);
    }
    std::uint8_t channels[3] = {};
    // The cap keeps a longer array from writing past channels; a fourth element is never read,
    // only counted.
    const std::size_t present = std::min<std::size_t>(value.items.size(), 3);
    for (std::size_t i = 0; i < present; ++i) {
        channels[i] = json::read<std::uint8_t>(value.items[i]);
    }
    // The length is judged after the channels, so [300] is reported for its value and not for its
    // length, while [1,2,3,4] reads three good channels and then fails with length 4.
    if (value.items.size() != 3) {
        throw json::ReadError::invalid_length(value.items.size(), kTripleExpected, value.end);
    }
    return {channels[0], channels[1], channels[2]};
}

std::vector<Rgb> read_rgb_list(const json::Value& value) {
    if (value.kind != json::Kind::Array) {
        throw json::ReadError::invalid_type(value, "a sequence");
    }
    std::vector<Rgb> colors;
    colors.reserve(value.items.size());
    for (const json::Value& item : value.items) {
        colors.push_back(read_rgb(item));
    }
    return colors;
}

}  // namespace

extern "C" {

char* varnek_knet_colors(const char* colors, size_t len) {
    return guarded([&] {
        std::vector<Rgb> list;
        try {
            // The decoded text and the parsed value are temporaries that live to the end of this
            // statement; the list holds its colours by value and needs neither afterwards.
            list = read_rgb_list(json::parse(varnek_core::api::from_c_text(colors, len)));
        } catch (const json::ReadError& error) {
            return varnek_core::api::to_c_string(varnek_core::api::error_object(error.what()));
        }
        json::Writer writer;
        writer.begin_array();
        for (const Rgb& rgb : list) {
            const auto converted = varnek_core::seismic::forecast::knet_color_to_shindo_pga(
                rgb.red, rgb.green, rgb.blue);
            writer.begin_array();
            writer.number(converted.intensity);
            writer.number(converted.pga_gal);
            writer.end_array();
        }
        writer.end_array();
        return varnek_core::api::to_c_string(writer.text());
    });
}

}  // extern "C"
