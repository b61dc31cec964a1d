#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

enum class PluginOverlayShape { marker, circle, polyline, polygon, text };

// A shape a plugin asks to draw on the map.
struct PluginOverlayData {
    static constexpr quint32 kDefaultColor = 0xFF4488FF;

    QString id{};
    PluginOverlayShape shape = PluginOverlayShape::marker;
    QList<PluginPoint> points{};
    QString label{};
    quint32 color = kDefaultColor;       // outline, line or dot, AARRGGBB
    std::optional<quint32> fillColor{};  // none: the overlay layer derives one
    double strokeWidth = 2.0;
    double radius = 8.0;  // of a circle or dot
    QString tooltip{};

    // Reads an overlay object (anything else as an empty one); never fails. Without an "id" the
    // overlay gets "ov_" and a drawn number.
    static PluginOverlayData fromJson(const nlohmann::ordered_json& json);
    // Reads one GeoJSON feature: a Point as a marker, a LineString as a polyline, a Polygon's
    // outer ring and a MultiPolygon's first outer ring as a polygon, anything else as a marker
    // without points. Positions are longitude first. Without an id the overlay gets "geo_" and a
    // drawn number.
    static PluginOverlayData fromGeoJson(const nlohmann::ordered_json& feature);

    bool operator==(const PluginOverlayData&) const = default;
};

}  // namespace varnek
