/*
 * Numbers layers and their in-place changes from one shared counter, and gives the optional
 * queries neutral defaults, so a subclass that overrides none of them lets input pass and reports
 * no hits.
 */
#include "map/kit/layers/map_layer.h"

#include <atomic>

namespace varnek {
namespace {

quint64 nextVersion() {
    static std::atomic<quint64> counter{0};
    // Atomic, so layers built on different threads still get distinct numbers.
    return ++counter;
}

}  // namespace

// The drawing version starts from m_contentVersion, which must stay declared before it.
MapLayer::MapLayer(MapLayerCaching caching)
    : m_caching(caching), m_contentVersion(nextVersion()), m_drawingVersion(m_contentVersion) {}

void MapLayer::drawingChanged() {
    m_drawingVersion = nextVersion();
}

QList<QVariant> MapLayer::hitTest(const MapCamera&, const QPointF&) const {
    return {};
}

bool MapLayer::handlePointer(const MapPointerEvent&, const MapCamera&) {
    return false;
}

QString MapLayer::tooltipAt(const MapCamera&, const QPointF&) const {
    return {};
}

QStringList MapLayer::accessibleLabels() const {
    return {};
}

void MapLayer::paintWhileZooming(QPainter& painter, const MapCamera& camera) const {
    paint(painter, camera);
}

bool MapLayer::isAnimating() const {
    return false;
}

std::optional<quint64> MapLayer::frameKey(const MapCamera&) const {
    return std::nullopt;
}

bool MapLayer::isAnchoredToMap() const {
    return false;
}

}  // namespace varnek
