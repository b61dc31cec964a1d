#pragma once

namespace varnek {

// The places of the map's layer stack, bottom to top.
enum class MapSlot {
    StreetBasemap,
    WeatherTiles,
    StaticBase,
    AdminIntensity,
    CencContours,
    JmaGisWarnings,
    Tsunami,
    NoaaTsunami,
    OffshoreObservation,
    Cities,
    Stations,
    JmaObservedStations,
    JmaXmlGeophysical,
    CencMarkers,
    Hypo,
    TsunamiObservation,
    Quake,
    ShakeDetection,
    StationLabels,
    LocalMarker,
    PluginOverlay,
    // A detail page's picture of its product, under its drawing.
    DetailRaster,
    // A detail page's own drawing of its product.
    DetailProduct,
};

inline constexpr int kMapSlotCount = static_cast<int>(MapSlot::DetailProduct) + 1;

}  // namespace varnek
