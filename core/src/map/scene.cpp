/*
 * Finds a feature's bounding box by passing its shape to geo::coordinates_bounds.
 */
#include "map/scene.h"

namespace varnek_core::map::scene {

geo::GeoBounds FeatureGeometry::bounds() const {
    return geo::coordinates_bounds(shape);
}

}  // namespace varnek_core::map::scene
