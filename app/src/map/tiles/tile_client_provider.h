#pragma once

#include "map/tiles/tile_client.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The program's one tile client: the tile hosts and TLS trust of
// ServiceEndpoints, the scope's clock, the "tile-cache" folder of the writable
// data folder. It is disposed with the scope.
extern const Provider<TileClient> tileClientProvider;

}  // namespace varnek
