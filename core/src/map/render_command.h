#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "map/viewport.h"

// Drawing commands in screen pixels that a host with a canvas replays. Colours
// are texts copied from the layer style; widths and radii are pixels.
namespace varnek_core::map::render {

struct Clear {
    static constexpr std::string_view tag = "clear";
    std::string color;
};

// Fills the polygon through the points; a closed ring keeps its repeated first point.
struct Fill {
    static constexpr std::string_view tag = "fill";
    std::vector<Point2D> path;
    std::string color;
};

struct Stroke {
    static constexpr std::string_view tag = "stroke";
    std::vector<Point2D> points;
    std::string color;
    double width = 0.0;
    std::optional<std::vector<double>> dash;
};

// A circle of fixed screen radius, filled and/or outlined.
struct Circle {
    static constexpr std::string_view tag = "circle";
    Point2D center;
    double radius = 0.0;
    std::optional<std::string> fill;
    std::optional<std::string> stroke;
    double stroke_width = 0.0;
};

// Text and Image belong to the vocabulary of a command list; the renderer
// itself produces neither, so the meaning of size and of the four rect numbers
// is the consumer's.
struct Text {
    static constexpr std::string_view tag = "text";
    Point2D position;
    std::string text;
    double size = 0.0;
    std::string color;
};

struct Image {
    static constexpr std::string_view tag = "image";
    std::array<double, 4> rect{};
    std::string asset;  // an opaque name
    double opacity = 0.0;
};

using RenderCommand = std::variant<Clear, Fill, Stroke, Circle, Text, Image>;

}  // namespace varnek_core::map::render
