/*
 * Chooses, places and publishes the text labels beside stations. Changes of the settings, the
 * station list or the camera call rebuild(); buildLayers() then has buildLabels turn the stations
 * in view into candidates, sort them by importance and give each in turn to place(), which takes
 * the first free one of four boxes. The placed labels go into a StationLabelPainter, and m_shown
 * keeps the last one so that an unchanged result is not published again. Box sizes come from
 * measure(), whose cache is shared with the painter, so a box is sized from the layouts that are
 * later drawn in it.
 */
#include "map/layers/stations/station_label_layers.h"

#include <QFont>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "map/kit/layers/painter_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/stations/station_label_painter.h"
#include "map/layers/stations/station_text_layout.h"
#include "map/map_style.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "theme/app_font.h"

namespace varnek {

const QColor StationLabelLayers::kNeutralColor = QColor(0x9A, 0xA0, 0xA6);

namespace {

// Stands in for a reading that is absent or not finite; it is measured and drawn like any other
// value.
const QString kMissingValue = QStringLiteral("—");

TextStyle stationLabelStyle(QRgb color, int pixelSize, QFont::Weight weight) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // QColor(QRgb) ignores the alpha bits and makes the colour opaque, so the styles below can
    // pass plain 0xRRGGBB numbers.
    return {font, QColor(color)};
}

// One table for the whole process, created on first use and shared by all layers and painters. It
// has no lock, so its callers have to stay on one thread.
QHash<QString, std::shared_ptr<const StationTextLayout>>& stationTextLayouts() {
    static QHash<QString, std::shared_ptr<const StationTextLayout>> layouts;
    return layouts;
}

// Left and top edges inside, right and bottom outside.
bool holds(const QRectF& box, const QPointF& point) {
    return point.x() >= box.left() && point.x() < box.right() && point.y() >= box.top() &&
           point.y() < box.bottom();
}

bool overlapsStrictly(const QRectF& a, const QRectF& b) {
    // Boxes that only touch do not overlap: 0 to 10 and 10 to 20 are apart. This lets isFree
    // accept a distance of exactly its margin.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

QRectF grown(const QRectF& box, double by) {
    return box.adjusted(-by, -by, by, by);
}

// Intensities first; of two intensities the higher (NaN above all) first;
// otherwise nearer the centre first.
bool labelsBefore(const StationLabelCandidate& a, const StationLabelCandidate& b) {
    const bool hasA = a.station.shindo.has_value();
    const bool hasB = b.station.shindo.has_value();
    if (hasA != hasB) {
        return hasA;
    }
    if (hasA) {
        const double x = *a.station.shindo;
        const double y = *b.station.shindo;
        // A comparison with NaN is false both ways, which would make NaN equal to every number and
        // break the strict weak ordering the sort needs. So NaN is settled first; two NaN or two
        // equal intensities go on to the distance.
        if (std::isnan(x) != std::isnan(y)) {
            return std::isnan(x);
        }
        if (x != y && !std::isnan(x)) {
            return x > y;
        }
    }
    return a.score < b.score;
}

// The station's point on screen when it lies within the widened bounds, the
// longitude tried one world either way when the bounds pass +-180.
std::optional<QPointF> labelAnchorOf(const MapCamera& camera, double west, double east,
                                     double south, double north, const Station& station) {
    const double margin = StationLabelLayers::kBoundsMarginDegrees;
    // The margin makes this a coarse filter in degrees; buildLabels tests the resulting point
    // against the view in pixels. The negated form also rejects a NaN latitude.
    if (!(station.lat >= south - margin && station.lat <= north + margin)) {
        return std::nullopt;
    }
    const bool wraps = east >= 180.0 || west <= -180.0;
    // For bounds of 170 to 190 a station at -175 fails unshifted and at -535, but matches at 185
    // and is projected there, on the side of the date line the view shows. The unshifted longitude
    // comes first, so it wins when several would fit.
    for (const double shift : {0.0, -360.0, 360.0}) {
        if (shift != 0.0 && !wraps) {
            break;
        }
        const double lon = station.lon + shift;
        if (lon >= west - margin && lon <= east + margin) {
            return camera.latLngToScreen({station.lat, lon});
        }
    }
    return std::nullopt;
}

}  // namespace

StationLabelLayers::StationLabelLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::StationLabels) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this,
        [](const Settings& settings) {
            // Labels belong to the station layer, so hiding that layer hides them even when their
            // own setting is on. buildLayers repeats this test.
            return settings.showStationLabels && settings.showStationLayer;
        },
        [this](bool) { rebuild(); });
    scope.listenSelect(
        earthquakeProvider, this,
        [](const EarthquakeSnapshot& snapshot) { return snapshot.stations; },
        [this](const auto&) { rebuild(); });
    connect(&context.controller, &MapController::cameraChanged, this, [this] { rebuild(); });
    // Builds the labels for the state at construction, without waiting for a first change.
    rebuild();
}

StationLabelLayers::~StationLabelLayers() = default;

const TextStyle& StationLabelLayers::titleStyle() {
    static const TextStyle style = stationLabelStyle(0xF5F5F5, 12, QFont::DemiBold);
    return style;
}

const TextStyle& StationLabelLayers::compactNameStyle() {
    static const TextStyle style = stationLabelStyle(0xF5F5F5, 11, QFont::DemiBold);
    return style;
}

const TextStyle& StationLabelLayers::rowStyle() {
    static const TextStyle style = stationLabelStyle(0x9AA0A6, 11, QFont::Normal);
    return style;
}

const TextStyle& StationLabelLayers::valueStyle() {
    static const TextStyle style = stationLabelStyle(0xEDEDED, 11, QFont::DemiBold);
    return style;
}

std::shared_ptr<const StationTextLayout> StationLabelLayers::measure(const QString& text,
                                                                     const TextStyle& style,
                                                                     QChar kind) {
    auto& layouts = stationTextLayouts();
    // The style is not in the key, so a kind letter must always come with the same style;
    // otherwise the layout of whichever style came first is returned. The letter keeps equal texts
    // apart, such as a station named 0.5 ("t|0.5") and the value 0.5 ("v|0.5").
    const QString key = kind + u'|' + text;
    if (const auto found = layouts.constFind(key); found != layouts.constEnd()) {
        return *found;
    }
    auto layout = std::make_shared<const StationTextLayout>(text, style);
    // The test comes before the insert, so the table can reach 513 entries; the next new text
    // empties it and starts again at one. Layouts still held by a painter survive this through
    // their shared pointers.
    if (layouts.size() > kMaxCachedLayouts) {
        layouts.clear();
    }
    layouts.insert(key, layout);
    return layout;
}

qsizetype StationLabelLayers::cachedLayoutCount() {
    return stationTextLayouts().size();
}

std::optional<QString> StationLabelLayers::formatAccel(std::optional<double> pga) {
    if (!pga || !std::isfinite(*pga)) {
        return std::nullopt;
    }
    const double value = std::max(*pga, 0.0);
    const QString number = value >= 100.0 ? QString::number(std::round(value), 'f', 0)
                                          : QString::number(value, 'f', 1);
    return number + QStringLiteral(" gal");
}

std::optional<QString> StationLabelLayers::formatShindo(std::optional<double> shindo) {
    if (!shindo || !std::isfinite(*shindo)) {
        return std::nullopt;
    }
    return QString::number(*shindo, 'f', 1);
}

double StationLabelLayers::captionColumn() {
    // Measured once and then kept for the life of the process. Uses the same texts, style and kind
    // letter as the painter's captions, so both rows start their values at the same x.
    static const double column =
        std::max(measure(QStringLiteral("加速度"), rowStyle(), u'r')->width(),
                 measure(QStringLiteral("震度"), rowStyle(), u'r')->width()) +
        5.0;
    return column;
}

QSizeF StationLabelLayers::measureBlock(const QString& accelText, bool compact,
                                        const QString& title, const QString& intensityText) {
    const double intensity = measure(intensityText, valueStyle(), u'v')->width();
    if (compact) {
        const double name = measure(title, compactNameStyle(), u'c')->width();
        // The 6.0 is room for the gap paintCompact leaves between name and value, so it has to
        // follow kCompactGap. Widths of 40.2 and 18.1 give 64.3, rounded up to 65 so the text is
        // not wider than its box.
        return {std::ceil(name + 6.0 + intensity), kCompactHeight};
    }
    const double name = measure(title, titleStyle(), u't')->width();
    const double accel = measure(accelText, valueStyle(), u'v')->width();
    // The card is as wide as its title or its wider row, whichever is more. The 9.0 is the room
    // for the bullet left of the caption and has to follow the painter's kCaptionLeft. With a
    // title of 60, a caption column of 38 and values of 44 and 18 the row wins: 38 + 9 + 44 = 91.
    return {std::ceil(std::max(name, captionColumn() + 9.0 + std::max(accel, intensity))),
            kCardHeight};
}

std::array<QRectF, 4> StationLabelLayers::placements(const QSizeF& block, const QPointF& anchor,
                                                     double viewHeight, double viewWidth) {
    const double w = block.width();
    const double h = block.height();
    const double inset = kEdgeInsetPx;
    // std::clamp needs its lower bound not to exceed the upper one. In a view too small for the
    // block the outer max makes both equal to the inset, and the block then runs out at the right
    // or bottom.
    const double maxLeft = std::max(viewWidth - w - inset, inset);
    const double maxTop = std::max(viewHeight - h - inset, inset);
    const double midLeft = std::clamp(anchor.x() - w / 2.0, inset, maxLeft);
    const double midTop = std::clamp(anchor.y() - h / 2.0, inset, maxTop);
    const double gap = kAnchorGapPx;
    // The order is the order of preference, as place() takes the first free box. In a view 800
    // wide, a block of 90 at anchor x = 760 would start at 774 on the right and is pulled back to
    // 706, over the station, so isFree refuses it; on the left it starts at 760 - 14 - 90 = 656
    // and clears the station.
    return {QRectF(std::clamp(anchor.x() + gap, inset, maxLeft), midTop, w, h),
            QRectF(std::clamp(anchor.x() - gap - w, inset, maxLeft), midTop, w, h),
            QRectF(midLeft, std::clamp(anchor.y() - gap - h, inset, maxTop), w, h),
            QRectF(midLeft, std::clamp(anchor.y() + gap, inset, maxTop), w, h)};
}

bool StationLabelLayers::isFree(const QRectF& box, const QPointF& anchor,
                                const std::vector<QPointF>& anchors, const QList<QRectF>& placed) {
    // Clamping to the view can push a box over its own station, so the gap used in placements() is
    // no guarantee and the anchor is tested here.
    if (holds(grown(box, 2.0), anchor)) {
        return false;
    }
    // Only the new box is grown, so the full 4 px lie between two labels; exactly 4 px is still
    // allowed.
    const QRectF spaced = grown(box, 4.0);
    if (std::any_of(placed.begin(), placed.end(),
                    [&](const QRectF& other) { return overlapsStrictly(spaced, other); })) {
        return false;
    }
    const QRectF near = grown(box, 1.0);
    return std::none_of(anchors.begin(), anchors.end(), [&](const QPointF& other) {
        // anchors holds every station in view, labelled or not, and also the candidate's own,
        // which the wider test above has already dealt with. It is recognised by its position, so
        // a second station at the very same point does not block the box.
        return other != anchor && holds(near, other);
    });
}

std::optional<StationLabel> StationLabelLayers::place(const StationLabelCandidate& candidate,
                                                      const std::vector<QPointF>& anchors,
                                                      bool compact, double viewHeight,
                                                      const QList<QRectF>& placed,
                                                      double viewWidth) {
    const Station& station = candidate.station;
    const QString trimmed = station.name.trimmed();
    // A name that is empty or only blanks would leave a label without a title, so the id takes its
    // place.
    const QString title = trimmed.isEmpty() ? station.id : trimmed;
    const QString accel = formatAccel(station.pga).value_or(kMissingValue);
    const QString intensity = formatShindo(station.shindo).value_or(kMissingValue);
    // The block is measured with the very strings stored in the label, because the painter looks
    // up its layouts by them.
    const QSizeF block = measureBlock(accel, compact, title, intensity);
    for (const QRectF& box : placements(block, candidate.anchor, viewHeight, viewWidth)) {
        if (!isFree(box, candidate.anchor, anchors, placed)) {
            continue;
        }
        // Stays neutral for a station without an intensity and for an intensity the map style has
        // no colour for.
        QColor color = kNeutralColor;
        if (station.shindo) {
            color = MapStyle::stationDotColor(*station.shindo).value_or(kNeutralColor);
        }
        return StationLabel{candidate.anchor, box, title, accel, intensity, color, compact};
    }
    return std::nullopt;
}

QList<StationLabel> StationLabelLayers::buildLabels(const MapCamera& camera,
                                                    const QList<Station>& stations) {
    const double width = camera.size().width();
    const double height = camera.size().height();
    // The negated comparisons also turn away a NaN size.
    if (camera.zoom() < kMinZoom || !(width > 0.0) || !(height > 0.0)) {
        return {};
    }
    const bool compact = camera.zoom() < kCardZoom;
    // The bounds as the camera sees them, longitudes possibly past +-180.
    const QPointF origin = camera.pixelOrigin();
    // Screen y grows downwards, so the lower left corner, origin plus the height, is the
    // south-west one and the upper right corner the north-east one.
    const LatLng southWest = camera.unproject(origin + QPointF(0.0, height));
    const LatLng northEast = camera.unproject(origin + QPointF(width, 0.0));
    const QPointF centre(width / 2.0, height / 2.0);
    std::vector<StationLabelCandidate> candidates;
    for (const Station& station : stations) {
        const std::optional<QPointF> anchor =
            labelAnchorOf(camera, southWest.longitude, northEast.longitude, southWest.latitude,
                          northEast.latitude, station);
        // The exact test in pixels after the coarse one in degrees. All four edges count as inside
        // here, unlike in holds().
        if (!anchor || !(anchor->x() >= 0.0 && anchor->x() <= width && anchor->y() >= 0.0 &&
                         anchor->y() <= height)) {
            continue;
        }
        const QPointF offset = *anchor - centre;
        candidates.push_back({station, *anchor, std::hypot(offset.x(), offset.y())});
    }
    if (candidates.empty()) {
        return {};
    }
    // Stable, so candidates that compare equal keep the order of the station list and the choice
    // between them does not vary from one rebuild to the next.
    std::stable_sort(candidates.begin(), candidates.end(), labelsBefore);
    // Taken from all candidates before any is placed, so a label also avoids stations that come
    // later in the order or end up without a label.
    std::vector<QPointF> anchors;
    anchors.reserve(candidates.size());
    for (const StationLabelCandidate& candidate : candidates) {
        anchors.push_back(candidate.anchor);
    }
    QList<StationLabel> labels;
    QList<QRectF> placedBoxes;
    for (const StationLabelCandidate& candidate : candidates) {
        // Limits the labels placed, not the candidates tried: one that finds no free box does not
        // use up a place.
        if (labels.size() >= kMaxLabels) {
            break;
        }
        // Compared only with stations that did get a label. In a tight group the first one placed
        // wins, while a candidate that found no box leaves the chance to its neighbours.
        const bool crowded =
            std::any_of(labels.begin(), labels.end(), [&](const StationLabel& label) {
                const QPointF d = label.anchor - candidate.anchor;
                return std::hypot(d.x(), d.y()) < kAnchorSpacingPx;
            });
        if (crowded) {
            continue;
        }
        std::optional<StationLabel> label =
            place(candidate, anchors, compact, height, placedBoxes, width);
        if (label) {
            // The box has to be copied before the label is moved from in the next line.
            placedBoxes.append(label->box);
            labels.append(std::move(*label));
        }
    }
    return labels;
}

void StationLabelLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    const QList<Station>& stations = scope.watch(earthquakeProvider)->stations;
    const MapCamera camera = context().controller.camera();
    QList<StationLabel> labels;
    if (settings->showStationLabels && settings->showStationLayer && !stations.isEmpty()) {
        labels = buildLabels(camera, stations);
    }
    if (labels.isEmpty()) {
        // An empty layer list is published only when labels were showing, so camera changes far
        // below the label zoom publish nothing.
        if (m_shown) {
            m_shown.reset();
            publish({});
        }
        return;
    }
    auto painter = std::make_shared<const StationLabelPainter>(std::move(labels));
    if (m_shown && !painter->shouldRepaint(*m_shown)) {
        return;
    }
    m_shown = painter;
    // Placed for the camera's own world copy: the other copies draw nothing,
    // and a camera of another view (a picture of the map) places its own.
    publish({std::make_shared<PainterLayer>(
        [painter, camera, stations](QPainter& canvas, const MapCamera& drawn) {
            // painter, camera and stations are captured by value, as the drawing runs after this
            // method has returned; the list is implicitly shared by Qt, so its copy is cheap.
            const bool sameView = drawn.zoom() == camera.zoom() && drawn.size() == camera.size() &&
                                  drawn.center().latitude == camera.center().latitude;
            if (sameView && drawn.center().longitude == camera.center().longitude) {
                painter->paint(canvas);
            } else if (!sameView) {
                // This placement is made anew on each such drawing and is not kept in m_shown,
                // which stays tied to the controller's camera.
                StationLabelPainter(buildLabels(drawn, stations)).paint(canvas);
            }
        })});
}

}  // namespace varnek
