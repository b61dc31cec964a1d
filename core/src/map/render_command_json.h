/*
 * Describes the drawing commands to the JSON layer. Each RecordSchema pairs a record's JSON keys
 * with its members, and ValueWriter turns the variant into one flat object by writing the cmd tag
 * and then the fields of whichever record the variant holds. The order of fields is the order in
 * the output, and CommandJson in command_sink.h repeats it by hand, so both have to change
 * together.
 */
#pragma once

#include <tuple>
#include <variant>

#include "json/schema.h"
#include "map/render_command.h"

namespace varnek_core::json {

// Points are nested inside the commands and carry no cmd tag of their own.
template <>
struct RecordSchema<map::render::Point2D> {
    static constexpr std::string_view name = "Point2D";
    static constexpr auto fields =
        std::make_tuple(field("x", &map::render::Point2D::x), field("y", &map::render::Point2D::y));
};

template <>
struct RecordSchema<map::render::Clear> {
    static constexpr std::string_view name = "Clear";
    static constexpr auto fields = std::make_tuple(field("color", &map::render::Clear::color));
};

template <>
struct RecordSchema<map::render::Fill> {
    using Fill = map::render::Fill;
    static constexpr std::string_view name = "Fill";
    static constexpr auto fields =
        std::make_tuple(field("path", &Fill::path), field("color", &Fill::color));
};

template <>
struct RecordSchema<map::render::Stroke> {
    using Stroke = map::render::Stroke;
    static constexpr std::string_view name = "Stroke";
    static constexpr auto fields =
        std::make_tuple(field("points", &Stroke::points), field("color", &Stroke::color),
                        field("width", &Stroke::width), field("dash", &Stroke::dash));
};

template <>
struct RecordSchema<map::render::Circle> {
    using Circle = map::render::Circle;
    static constexpr std::string_view name = "Circle";
    static constexpr auto fields = std::make_tuple(
        field("center", &Circle::center), field("radius", &Circle::radius),
        field("fill", &Circle::fill), field("stroke", &Circle::stroke),
        field("stroke_width", &Circle::stroke_width));
};

// The renderer makes no Text or Image, yet the visit in ValueWriter is compiled for each
// alternative, so both need a schema.
template <>
struct RecordSchema<map::render::Text> {
    using Text = map::render::Text;
    static constexpr std::string_view name = "Text";
    static constexpr auto fields =
        std::make_tuple(field("position", &Text::position), field("text", &Text::text),
                        field("size", &Text::size), field("color", &Text::color));
};

template <>
struct RecordSchema<map::render::Image> {
    using Image = map::render::Image;
    static constexpr std::string_view name = "Image";
    static constexpr auto fields = std::make_tuple(
        field("rect", &Image::rect), field("asset", &Image::asset), field("opacity", &Image::opacity));
};

// {"cmd": tag, then the variant's members in declared order}.
template <>
struct ValueWriter<map::render::RenderCommand> {
    // One generic lambda serves all alternatives: variant.tag names the record and write_fields
    // finds its schema from the static type. A Clear of colour #000 gives
    // {"cmd":"clear","color":"#000"}.
    static void write(Writer& writer, const map::render::RenderCommand& command) {
        std::visit(
            [&](const auto& variant) {
                writer.begin_object();
                writer.key("cmd");
                writer.string(variant.tag);
                write_fields(writer, variant);
                writer.end_object();
            },
            command);
    }
};

}  // namespace varnek_core::json
