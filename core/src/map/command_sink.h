/*
 * Two interchangeable sinks for drawing code that is templated on the sink type: both take clear,
 * circle, fill and stroke with the same arguments, so the choice is made at compile time without
 * virtual calls. Neither owns its target; the vector or the writer must outlive the sink.
 * CommandJson writes only the command objects, so its caller opens and closes the surrounding
 * array.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/schema.h"
#include "json/writer.h"
#include "map/render_command.h"
#include "map/render_command_json.h"
#include "map/scene.h"

// Where the renderer's commands go: a list of commands, or their JSON text
// written as they come, byte for byte what writing the list would give, without
// copying a style's colours or a ring's path into commands first.
namespace varnek_core::map::render {

class CommandList {
public:
    explicit CommandList(std::vector<RenderCommand>& commands) : m_commands(commands) {}

    void clear(std::string_view color) { m_commands.push_back(Clear{std::string(color)}); }
    void circle(Point2D center, const scene::LayerStyle& style) {
        m_commands.push_back(
            Circle{center, style.point_radius, style.fill, style.stroke, style.stroke_width});
    }
    // The points are copied because the span may view storage that the caller overwrites for the
    // next ring, as PathScratch does.
    void fill(std::span<const Point2D> path, const std::string& color) {
        m_commands.push_back(Fill{{path.begin(), path.end()}, color});
    }
    // The style has a stroke.
    void stroke(std::span<const Point2D> points, const scene::LayerStyle& style) {
        // Dereferencing an empty optional is undefined, so callers test style.stroke before they
        // come here.
        m_commands.push_back(
            Stroke{{points.begin(), points.end()}, *style.stroke, style.stroke_width, style.dash});
    }

private:
    std::vector<RenderCommand>& m_commands;
};

// Each method repeats by hand the member order of the matching RecordSchema in
// render_command_json.h; a member added, renamed or moved there has to change here too, or the two
// sinks stop giving the same text.
class CommandJson {
public:
    explicit CommandJson(json::Writer& writer) : m_writer(writer) {}

    void clear(std::string_view color) {
        begin(Clear::tag);
        m_writer.key("color");
        m_writer.string(color);
        m_writer.end_object();
    }
    void circle(Point2D center, const scene::LayerStyle& style) {
        begin(Circle::tag);
        m_writer.key("center");
        json::write(m_writer, center);
        m_writer.key("radius");
        m_writer.number(style.point_radius);
        m_writer.key("fill");
        json::write(m_writer, style.fill);
        m_writer.key("stroke");
        json::write(m_writer, style.stroke);
        m_writer.key("stroke_width");
        m_writer.number(style.stroke_width);
        m_writer.end_object();
    }
    void fill(std::span<const Point2D> path, const std::string& color) {
        begin(Fill::tag);
        m_writer.key("path");
        points(path);
        m_writer.key("color");
        m_writer.string(color);
        m_writer.end_object();
    }
    void stroke(std::span<const Point2D> line, const scene::LayerStyle& style) {
        begin(Stroke::tag);
        m_writer.key("points");
        points(line);
        m_writer.key("color");
        m_writer.string(*style.stroke);
        m_writer.key("width");
        m_writer.number(style.stroke_width);
        m_writer.key("dash");
        json::write(m_writer, style.dash);
        m_writer.end_object();
    }

private:
    // Leaves the object open for the members; the calling method closes it with end_object.
    void begin(std::string_view tag) {
        m_writer.begin_object();
        m_writer.key("cmd");
        m_writer.string(tag);
    }
    void points(std::span<const Point2D> line) {
        m_writer.begin_array();
        for (const Point2D& point : line) {
            json::write(m_writer, point);
        }
        m_writer.end_array();
    }

    json::Writer& m_writer;
};

}  // namespace varnek_core::map::render
