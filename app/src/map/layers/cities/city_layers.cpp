#include "map/layers/cities/city_layers.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "clock/clock.h"
#include "geo_names/wgs84_geodesic.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_rect_grid.h"
#include "state/settings_provider.h"
#include "theme/app_font.h"

namespace varnek {

namespace city_layers {
namespace {

// A degree of latitude is at least 110.5 km anywhere, so a city this far
// north or south of the point cannot lie within 150 km; skipping it spares
// the geodesic.
constexpr double kNearestCityLatitudeReach = 1.5;

}  // namespace

CityCatalog loadCityCatalog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    return CityCatalog::parse(file.readAll());
}

std::optional<CityEntry> nearestCity(const CityCatalog& catalog, const LatLng& point) {
    if (!(std::abs(point.latitude) <= 90.0) || !std::isfinite(point.longitude)) {
        return std::nullopt;
    }
    const CityEntry* best = nullptr;
    qint64 bestKm = 0;
    for (const CityEntry& city : catalog.cities()) {
        // The geodesic has no distance to a point off the globe (it answers 0).
        if (!(std::abs(city.latitude) <= 90.0) || !std::isfinite(city.longitude) ||
            std::abs(city.latitude - point.latitude) > kNearestCityLatitudeReach) {
            continue;
        }
        const qint64 km = wgs84_geodesic::distanceKm(point, {city.latitude, city.longitude});
        if (best == nullptr || km < bestKm) {
            best = &city;
            bestKm = km;
        }
    }
    if (best == nullptr || bestKm > kNearestCityMaxKm) {
        return std::nullopt;
    }
    return *best;
}

}  // namespace city_layers

// The labels of one world copy, and the camera they were placed under.
struct CityLayers::CopyLabels {
    MapCamera camera;
    CityLabelPainter painter;
};

// The labels of every visible world copy, placed from one catalogue.
struct CityLayers::Placement {
    std::shared_ptr<const AsyncValue<CityCatalog>> catalog;
    QList<CopyLabels> copies;
};

namespace {

constexpr double kCityTierOneZoom = 4.0;
constexpr double kCityTierTwoZoom = 5.5;
const QRgb kCityTextColor = 0xF2FFFFFF;

TextStyle cityTextStyle(int pixelSize, QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return {font, QColor::fromRgba(kCityTextColor)};
}

// A drag's labels are placed anew once it rested this long.
constexpr qint64 kRestMs = 200;
// Far below a device pixel, far above what moving a point between two cameras loses.
constexpr double kSamePointPx = 1e-6;

// Whether labels placed under one camera can be moved to the other: one on the
// same world copy, of any size, so that a strip of a scrolled view shows just
// what the whole view shows there.
bool sameWorldCopy(const MapCamera& placed, const MapCamera& camera) {
    return std::abs(placed.center().longitude - camera.center().longitude) < 180.0;
}

// Whether labels placed under one camera move to the other with the map alone.
bool movesTo(const MapCamera& placed, const MapCamera& camera) {
    return placed.zoom() == camera.zoom() && placed.size() == camera.size() &&
           placed.pixelRatio() == camera.pixelRatio() && sameWorldCopy(placed, camera);
}

}  // namespace

// Whether the shown labels, moved with the map, draw in the next ones' view
// just what the next ones draw: each of these at its place in the same order,
// and any other shown label wholly outside the view.
bool CityLayers::drawsAlike(const CopyLabels& next, const CopyLabels& shown) {
    if (!movesTo(shown.camera, next.camera) ||
        next.painter.pixelRatio() != shown.painter.pixelRatio()) {
        return false;
    }
    const QPointF moved = shown.camera.pixelOrigin() - next.camera.pixelOrigin();
    const QRectF view(QPointF(0.0, 0.0), next.camera.size());
    const QList<CityLabel>& nextLabels = next.painter.labels();
    const QList<CityLabel>& shownLabels = shown.painter.labels();
    qsizetype matched = 0;
    for (qsizetype i = 0; i < shownLabels.size(); ++i) {
        const CityLabel& label = shownLabels[i];
        const QPointF at = label.point + moved;
        if (matched < nextLabels.size()) {
            const CityLabel& wanted = nextLabels[matched];
            const QPointF off = wanted.point - at;
            if (wanted.name == label.name && wanted.tier == label.tier &&
                std::abs(off.x()) <= kSamePointPx && std::abs(off.y()) <= kSamePointPx) {
                ++matched;
                continue;
            }
        }
        if (shown.painter.inkBounds(i).translated(moved).intersects(view)) {
            return false;
        }
    }
    return matched == nextLabels.size();
}

// Whether the shown labels can stand for the camera's, moved with the map: one
// placement per world copy the camera sees.
bool CityLayers::shownFits(const MapCamera& camera) const {
    if (!m_shown || m_shown->copies.isEmpty()) {
        return false;
    }
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    return shifts.size() == m_shown->copies.size() && std::ranges::all_of(shifts, [&](int k) {
               const MapCamera copy = world_wrap::cameraForWorldCopy(camera, k);
               return std::ranges::any_of(m_shown->copies, [&](const CopyLabels& placed) {
                   return movesTo(placed.camera, copy);
               });
           });
}

CityLayers::CityLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::Cities),
      m_rest(context.clock.createTimer()),
      m_build(context.scene.layerBuilds(), [this](std::shared_ptr<const Placement> placement) {
          show(std::move(placement));
          Q_EMIT readyChanged();
      }) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this, [](const Settings& settings) { return settings.showCityLabels; },
        [this](bool) { rebuild(); });
    scope.listen(cityCatalogProvider, this, [this](const auto&) {
        rebuild();
        // Otherwise the placement under way says so when it lands.
        if (isReady()) {
            Q_EMIT readyChanged();
        }
    });
    // A drag moves the shown labels with the map and places them once it
    // rests: each new placement would be a new layer over the map's picture,
    // which the drag's frames then paint anew instead of scrolling it.
    m_rest->setSingleShot(true);
    connect(m_rest.get(), &ClockTimer::timeout, this, [this] { rebuild(); });
    connect(&context.controller, &MapController::cameraChanged, this,
            [this](const MapCamera& camera, bool hasGesture) {
                if (hasGesture && shownFits(camera)) {
                    m_rest->start(kRestMs);
                    return;
                }
                m_rest->stop();
                rebuild();
            });
    rebuild();
}

CityLayers::~CityLayers() = default;

int CityLayers::highestTierFor(double zoom) {
    if (zoom >= kCityTierTwoZoom) {
        return 2;
    }
    return zoom >= kCityTierOneZoom ? 1 : 0;
}

const TextStyle& CityLayers::styleFor(int tier) {
    // A font's lazily filled engine data is not safe to share across threads.
    thread_local const TextStyle tierZero = cityTextStyle(12, QFont::DemiBold);
    thread_local const TextStyle other = cityTextStyle(11, QFont::Normal);
    return tier == 0 ? tierZero : other;
}

QSizeF CityLayers::measureText(const QString& name, int tier) {
    // One table per style, keyed by the name itself: a lookup builds no string.
    thread_local QHash<QString, QSizeF> sizes[2];
    QHash<QString, QSizeF>& measured = sizes[tier == 0 ? 0 : 1];
    if (const auto found = measured.constFind(name); found != measured.constEnd()) {
        return *found;
    }
    const QFontMetricsF metrics(styleFor(tier).font);
    const QSizeF size(metrics.horizontalAdvance(name), metrics.height());
    measured.insert(name, size);
    return size;
}

QList<CityLabel> CityLayers::buildLabels(const MapCamera& camera, const CityCatalog& catalog,
                                         int highestTier) {
    const QSizeF view = camera.size();
    if (view.width() <= 0.0 || view.height() <= 0.0) {
        return {};
    }
    const LatLngBounds& bounds = camera.visibleBounds();
    CityRectGrid grid(QRectF(-kSideMarginPx, -kTopBottomMarginPx, view.width() + 2 * kSideMarginPx,
                             view.height() + 2 * kTopBottomMarginPx));
    QList<CityLabel> labels;
    for (const CityEntry& city : catalog.byTier()) {
        if (city.tier > highestTier) {
            break;
        }
        if (city.latitude < bounds.south - kBoundsMarginDegrees ||
            city.latitude > bounds.north + kBoundsMarginDegrees ||
            city.longitude < bounds.west - kBoundsMarginDegrees ||
            city.longitude > bounds.east + kBoundsMarginDegrees) {
            continue;
        }
        const QPointF at = camera.latLngToScreen({city.latitude, city.longitude});
        if (at.x() < -kSideMarginPx || at.x() > view.width() + kSideMarginPx ||
            at.y() < -kTopBottomMarginPx || at.y() > view.height() + kTopBottomMarginPx) {
            continue;
        }
        const QSizeF text = measureText(city.name, city.tier);
        const QRectF box(at.x(), at.y() - text.height() / 2.0, text.width() + kBoxExtraWidthPx,
                         text.height());
        if (grid.overlaps(box)) {
            continue;
        }
        grid.insert(box);
        labels.append({at, city.name, city.tier});
    }
    return labels;
}

bool CityLayers::isReady() const {
    return !context().scope.watch(cityCatalogProvider)->isLoading() && !m_build.isBusy();
}

void CityLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const AsyncValue<CityCatalog>> catalog = scope.watch(cityCatalogProvider);
    if (!scope.watch(settingsProvider)->showCityLabels || !catalog->value ||
        catalog->value->isEmpty()) {
        m_build.cancel();
        show(std::make_shared<const Placement>(Placement{catalog, {}}));
        return;
    }
    m_build.request([camera = context().controller.camera(), catalog] {
        auto placement = std::make_shared<Placement>(Placement{catalog, {}});
        bool anyLabel = false;
        const int highestTier = highestTierFor(camera.zoom());
        for (int k : world_wrap::worldCopyShifts(camera)) {
            const MapCamera copy = world_wrap::cameraForWorldCopy(camera, k);
            QList<CityLabel> labels = buildLabels(copy, *catalog->value, highestTier);
            anyLabel = anyLabel || !labels.isEmpty();
            placement->copies.append(
                {copy, CityLabelPainter(std::move(labels), camera.pixelRatio())});
        }
        if (!anyLabel) {
            placement->copies.clear();
        }
        return std::shared_ptr<const Placement>(std::move(placement));
    });
}

void CityLayers::show(std::shared_ptr<const Placement> placement) {
    const QList<CopyLabels>& copies = placement->copies;
    // Labels the shown ones draw alike keep the layer, and with it the map's picture of them.
    if (m_shown && copies.size() == m_shown->copies.size() &&
        std::equal(copies.begin(), copies.end(), m_shown->copies.begin(), drawsAlike)) {
        return;
    }
    m_shown = placement;
    if (copies.isEmpty()) {
        publish({});
        return;
    }
    publish({std::make_shared<PainterLayer>(
        [placement](QPainter& painter, const MapCamera& camera) {
            for (const CopyLabels& copy : placement->copies) {
                if (!sameWorldCopy(copy.camera, camera)) {
                    continue;
                }
                // Placed under this camera, or under an earlier one while the
                // placement for this one is made: then moved and scaled with the map.
                const double scale = std::exp2(camera.zoom() - copy.camera.zoom());
                const QPointF shift = copy.camera.pixelOrigin() * scale - camera.pixelOrigin();
                if (copy.painter.pixelRatio() == camera.pixelRatio()) {
                    copy.painter.paint(painter, scale, shift);
                } else {
                    CityLabelPainter(copy.painter.labels(), camera.pixelRatio())
                        .paint(painter, scale, shift);
                }
                return;
            }
            // A camera on a world copy the view placed no labels for.
            const CityCatalog& catalog = *placement->catalog->value;
            CityLabelPainter(buildLabels(camera, catalog, highestTierFor(camera.zoom())),
                             camera.pixelRatio())
                .paint(painter);
        },
        // Placed once, then moved with the map: a scrolling view keeps the labels it shows.
        PainterLayerOptions{.anchoredToMap = true})});
}

}  // namespace varnek
