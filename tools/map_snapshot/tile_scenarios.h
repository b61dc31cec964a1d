#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace varnek {

class Clock;
struct MapScenario;

// Situations drawn on a bare kit map with the tile stand-in running in this
// process: the street basemap and the weather overlays of the detail pages.
namespace tile_scenarios {

bool handles(const QString& name);
// The settled map, or none (with a line on stderr) when it did not settle.
std::optional<QImage> render(const QString& name, const MapScenario& scenario, Clock& clock,
                             QSize size);

}  // namespace tile_scenarios
}  // namespace varnek
