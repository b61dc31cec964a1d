/*
 * Turns the live stations into two map layers, dots below and intensity badges on top. Setting,
 * station, warning and camera changes all ask for a rebuild, and buildLayers then picks the
 * stations in view, compares them with what the current layers draw, and remakes only the parts
 * that differ. The vectors m_visible and m_dotUnderBadge run in parallel and index into
 * m_stations, whose entries match m_hitValues one to one, so these four describe the layers last
 * made and have to change together.
 */
#include "map/layers/stations/station_layers.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/stations/station_badge_layer.h"
#include "map/map_style.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"

namespace varnek {

namespace station_layers {
namespace {

// The places, in painting order, of the stations among count that get a
// badge: the last 800 at or above -0.5. station(i) gives the i-th.
template <class StationAt>
std::vector<qsizetype> badgedPlaces(qsizetype count, StationAt station) {
    // Walks from the end so that the stations painted last, on top of the others, get the badges
    // when there are too many, then reverses the result back to painting order. With 1000 stations
    // that all qualify, it collects places 999 down to 200 and returns 200 to 999.
    std::vector<qsizetype> places;
    places.reserve(size_t(std::min(count, kMaxBadges)));
    for (qsizetype i = count - 1; i >= 0 && qsizetype(places.size()) < kMaxBadges; --i) {
        const Station& s = station(i);
        // NaN fails the comparison: no class, no badge.
        if (s.shindo && *s.shindo >= kBadgeMinIntensity) {
            places.push_back(i);
        }
    }
    std::reverse(places.begin(), places.end());
    return places;
}

// Reads each station's shindo without testing it, so the places must come from badgedPlaces, which
// admits only stations with a reading.
template <class StationAt>
QList<StationBadge> badgesAt(const std::vector<qsizetype>& places, StationAt station) {
    QList<StationBadge> badges;
    badges.reserve(qsizetype(places.size()));
    for (qsizetype place : places) {
        const Station& s = station(place);
        badges.append(
            {{s.lat, s.lon}, &jma_palette::jmaToneForValue(*s.shindo), StationBadgeShape::circle});
    }
    return badges;
}

}  // namespace

bool shouldHideStationDots(const QList<EarthquakeEvent>& activeEews, bool hideStationOnEew) {
    return hideStationOnEew && models::hasActiveEewEvent(activeEews);
}

// Screen y grows downwards, so the south-west corner is the origin plus the view's height and the
// north-east corner is the origin plus its width.
LatLngBounds visibleBounds(const MapCamera& camera) {
    const QPointF origin = camera.pixelOrigin();
    const LatLng southWest = camera.unproject(origin + QPointF(0.0, camera.size().height()));
    const LatLng northEast = camera.unproject(origin + QPointF(camera.size().width(), 0.0));
    const double south = std::clamp(southWest.latitude, -90.0, 90.0);
    const double north = std::clamp(northEast.latitude, -90.0, 90.0);
    // Written as a negated comparison so that a NaN span also ends in the whole world. The span
    // has to be tested before the longitudes are normalised, because wrapping them loses how many
    // turns the view covers.
    if (!(northEast.longitude - southWest.longitude < 360.0)) {
        return {south, -180.0, north, 180.0};
    }
    return {south, world_wrap::normalizeLongitude(southWest.longitude), north,
            world_wrap::normalizeLongitude(northEast.longitude)};
}

bool isVisible(const LatLngBounds& bounds, const Station& station) {
    // The negated form also rejects a station whose latitude is NaN.
    if (!(station.lat >= bounds.south - kBoundsMarginDegrees &&
          station.lat <= bounds.north + kBoundsMarginDegrees)) {
        return false;
    }
    const bool westOf = station.lon >= bounds.west - kBoundsMarginDegrees;
    const bool eastOf = station.lon <= bounds.east + kBoundsMarginDegrees;
    // With west 170 and east -170, longitude 175 passes the west test and -175 the east test,
    // while 0 fails both. Without wrapping, both tests must hold.
    return bounds.west > bounds.east ? westOf || eastOf : westOf && eastOf;
}

// A class of rank 5 gives 5 x 0.14 + 3 = 3.7 px before the zoom's scale.
double dotRadius(double intensity, double zoom) {
    return (jma_palette::jmaToneForValue(intensity).rank * 0.14 + 3.0) *
           MapStyle::stationScaleForZoom(zoom);
}

// Takes the list as it is, without a view test, so the limit of 800 counts over all of it;
// buildLayers applies the same limit to the visible stations only.
QList<StationBadge> badgesFor(const QList<Station>& stations) {
    const auto station = [&stations](qsizetype i) -> const Station& { return stations[i]; };
    return badgesAt(badgedPlaces(stations.size(), station), station);
}

}  // namespace station_layers

StationLayers::StationLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::Stations),
      m_dotSprites(std::make_shared<DotSprites>()),
      m_badgeSprites(std::make_shared<StationBadgeSprites>()),
      m_badgeRasters(context.scene.layerBuilds(), [](StationBadgeImageCache::Made rasters) {
          // Finished rasters go into the badge image cache and not into this view, so their
          // arrival changes no member here and publishes nothing.
          StationBadgeImageCache::keep(std::move(rasters));
      }) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this,
        [](const Settings& settings) {
            return std::pair(settings.showStationLayer, settings.hideStationOnEew);
        },
        [this](const auto&) { rebuild(); });
    // The dots hide while a warning is active; the events and tsunami alerts concern them not.
    scope.listenSelect(
        earthquakeProvider, this,
        [](const EarthquakeSnapshot& snapshot) {
            return std::pair(snapshot.stations, snapshot.activeEews);
        },
        [this](const auto&) { rebuild(); });
    connect(&context.controller, &MapController::cameraChanged, this, [this] { rebuild(); });
    rebuild();
}

StationLayers::~StationLayers() = default;

StationBadgeLook StationLayers::badgeLook(double pixelRatio) {
    return {TextStyle{withAppFont(QGuiApplication::font()), Qt::white},
            QGuiApplication::layoutDirection(), 1.0, pixelRatio};
}

// Expects m_stations, m_hitValues and m_dotUnderBadge to match the given visible list already:
// place counts within visible, index within the whole station list. Returns null when no station
// yields a dot, so that no empty layer is published.
std::shared_ptr<CircleLayer> StationLayers::dotsFor(const std::vector<qsizetype>& visible,
                                                    double zoom) {
    QList<MapCircle> circles;
    circles.reserve(static_cast<qsizetype>(visible.size()));
    for (size_t place = 0; place < visible.size(); ++place) {
        const qsizetype index = visible[place];
        const Station& station = m_stations.at(index);
        if (!station.shindo) {
            continue;
        }
        std::optional<QColor> color = MapStyle::stationDotColor(*station.shindo);
        // A reading for which the style has no colour gets no dot, and so no hit value either.
        if (!color) {
            continue;
        }
        color->setAlphaF(station_layers::kDotOpacity);
        // The badge's opaque plate covers the whole dot, at every zoom: the dot
        // stays for hit tests but draws nothing, which spares a frame the
        // blending of hundreds of dots nobody sees.
        if (m_dotUnderBadge[place]) {
            color = QColor(Qt::transparent);
        }
        circles.append({{station.lat, station.lon},
                        station_layers::dotRadius(*station.shindo, zoom),
                        *color,
                        Qt::transparent,
                        0.0,
                        m_hitValues[index]});
    }
    return circles.isEmpty() ? nullptr
                             : std::make_shared<CircleLayer>(std::move(circles),
                                                             MapLayerCaching::Live, m_dotSprites);
}

// Matches the wanted stations as a subsequence of the drawn ones. If A, B, C, D are drawn, then B,
// D passes by skipping A and C, but B, E fails because the search for E runs off the end. It must
// run while m_stations, m_visible and m_dotUnderBadge still describe the old layers.
bool StationLayers::drawsAlike(const QList<Station>& stations,
                               const std::vector<qsizetype>& visible) const {
    const auto station = [&](qsizetype i) -> const Station& {
        return stations.at(visible[size_t(i)]);
    };
    // The badges are worked out afresh because the limit depends on who is in view. With 900
    // qualifying stations drawn, the first 100 have no badge; if the last 200 leave, those 100
    // gain one, and the old layers no longer match.
    std::vector<bool> underBadge(visible.size(), false);
    for (qsizetype place :
         station_layers::badgedPlaces(static_cast<qsizetype>(visible.size()), station)) {
        underBadge[size_t(place)] = true;
    }
    // Both lists run in painting order: each station now visible must be one
    // the layers draw, with the same reading and with or without its badge as
    // they draw it.
    size_t drawn = 0;
    // The position in the drawn list only moves forward, so the whole comparison takes a single
    // pass over both lists.
    for (size_t place = 0; place < visible.size(); ++place) {
        const Station& wanted = station(qsizetype(place));
        while (drawn < m_visible.size() && !(m_stations.at(m_visible[drawn]) == wanted)) {
            ++drawn;
        }
        if (drawn == m_visible.size() || m_dotUnderBadge[drawn] != underBadge[place]) {
            return false;
        }
        ++drawn;
    }
    return true;
}

void StationLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = scope.watch(earthquakeProvider);
    const QList<Station>& stations = snapshot->stations;
    const MapCamera& camera = context().controller.camera();

    // Compares the buffer address and not the contents. m_stations shares the buffer of the list
    // it was copied from and keeps it alive, so a different list cannot turn up at the same
    // address.
    const bool newList =
        stations.constData() != m_stations.constData() || stations.size() != m_stations.size();
    // Stays empty when the layer is switched off, which leads to the same clearing path as a view
    // without stations.
    std::vector<qsizetype> visible;
    if (settings->showStationLayer) {
        const LatLngBounds bounds = station_layers::visibleBounds(camera);
        for (qsizetype i = 0; i < stations.size(); ++i) {
            if (station_layers::isVisible(bounds, stations.at(i))) {
                visible.push_back(i);
            }
        }
    }
    const bool hidden =
        station_layers::shouldHideStationDots(snapshot->activeEews, settings->hideStationOnEew);
    const double scale = MapStyle::stationScaleForZoom(camera.zoom());
    // Stations that left the view, or changed while out of it, stay in the
    // layers as they were, drawn where no pixel of the view shows: a drag that
    // only takes stations out of view, or a second's readings that change
    // only stations out of view, keeps the layers and so the map's picture of
    // them, which a drag then scrolls.
    if (!visible.empty() && m_published && (newList || visible != m_visible) &&
        hidden == m_dotsHidden && scale == m_dotScale &&
        (!m_badges || m_badges->painter().look() == badgeLook(camera.pixelRatio())) &&
        drawsAlike(stations, visible)) {
        return;
    }
    // Replaced only now, since drawsAlike above needs the old list.
    if (newList) {
        m_stations = stations;
        m_hitValues.clear();
        m_hitValues.reserve(stations.size());
        for (const Station& station : stations) {
            m_hitValues.append(QVariant::fromValue(station));
        }
    }
    if (visible.empty()) {
        m_visible.clear();
        m_dots.reset();
        m_badgeList.reset();
        m_badges.reset();
        // Publishes the empty list once; later rebuilds that still find nothing to show stay
        // silent.
        if (m_published) {
            m_published = false;
            publish({});
        }
        return;
    }

    const bool sameStations = !newList && visible == m_visible;
    bool changed = !m_published;
    if (!sameStations) {
        const auto station = [&](qsizetype i) -> const Station& {
            return m_stations.at(visible[size_t(i)]);
        };
        const std::vector<qsizetype> badged =
            station_layers::badgedPlaces(static_cast<qsizetype>(visible.size()), station);
        m_dotUnderBadge.assign(visible.size(), false);
        for (qsizetype place : badged) {
            m_dotUnderBadge[size_t(place)] = true;
        }
        QList<StationBadge> badges = station_layers::badgesAt(badged, station);
        // A remade list has a new address even when its contents are equal, and the address is
        // what the sameBadges test below compares.
        m_badgeList = badges.isEmpty()
                          ? nullptr
                          : std::make_shared<const QList<StationBadge>>(std::move(badges));
    }
    // Hiding concerns the dots alone; the badges stay. Comparing the scale and not the zoom lets
    // zoom levels that share a scale keep their dots. m_dotUnderBadge must be filled by now, as
    // dotsFor reads it.
    if (!sameStations || hidden != m_dotsHidden || scale != m_dotScale) {
        m_dots = hidden ? nullptr : dotsFor(visible, camera.zoom());
        m_dotsHidden = hidden;
        m_dotScale = scale;
        changed = true;
    }
    m_visible = std::move(visible);
    std::shared_ptr<StationBadgeLayer> badgeLayer;
    if (m_badgeList) {
        const StationBadgeLook look = badgeLook(camera.pixelRatio());
        // Asked for once per look, for example again when the pixel ratio changes. The look is
        // captured by value because the task runs on the layer worker.
        if (look != m_warmedLook) {
            m_warmedLook = look;
            m_badgeRasters.request([look] {
                return StationBadgeImageCache::rasterizeEveryTone(look, StationBadgeShape::circle);
            });
        }
        // The badges are drawn under each frame's camera: a pan or a zoom that
        // leaves the list and the look as they were keeps the layer it has.
        const bool sameBadges = m_badges && &m_badges->painter().badges() == m_badgeList.get() &&
                                m_badges->painter().look() == look;
        badgeLayer = sameBadges ? m_badges
                                : std::make_shared<StationBadgeLayer>(m_badgeList, look, camera,
                                                                      m_badgeSprites);
    }
    // Pointer comparison: a new badge layer, or the loss of the old one, counts as a change, while
    // a reused one does not.
    changed = changed || badgeLayer != m_badges;
    m_badges = std::move(badgeLayer);
    if (!changed) {
        return;
    }
    MapLayerList layers;
    if (m_dots) {
        layers.append(m_dots);
    }
    if (m_badges) {
        layers.append(m_badges);
    }
    // Set even if the list is empty, as when the dots are hidden and no station has a badge.
    m_published = true;
    publish(std::move(layers));
}

}  // namespace varnek
