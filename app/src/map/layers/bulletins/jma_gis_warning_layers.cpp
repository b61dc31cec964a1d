/*
 * Turns the early warnings among the JMA reports into filled area polygons for one map slot. Each
 * pass through buildLayers first lets ensureLoaded decide whether area outlines have to be
 * fetched, then draws with whatever m_loaded holds at that moment. A load that succeeds stores its
 * areas and asks for another rebuild, so the polygons of a first warning appear on that later
 * pass. m_loadedKey ties running loads to the layers wanted now, and m_pending is what isReady
 * reports.
 */
#include "map/layers/bulletins/jma_gis_warning_layers.h"

#include <QFutureWatcher>
#include <QSet>

#include <algorithm>
#include <memory>

#include "map/geodata_providers.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/layers/bulletins/jma_xml_layers.h"
#include "state/sources/bulletin_providers.h"

namespace varnek {

namespace jma_gis_warning_layers {

QList<JmaXmlReport> latestEarthquakes(const QList<JmaXmlReport>& reports) {
    QList<JmaXmlReport> latest;
    QHash<QString, qsizetype> byEvent;
    for (const JmaXmlReport& report : reports) {
        if (!jma_xml_layers::isEarlyWarning(report)) {
            continue;
        }
        // The hash holds positions in the list, not pointers, so they stay right while the list
        // grows. A newer report overwrites its event's entry in place: event A at 10:00, B at
        // 10:01 and A again at 10:05 give A (10:05), then B.
        const auto found = byEvent.constFind(report.eventId);
        if (found == byEvent.constEnd()) {
            byEvent.insert(report.eventId, latest.size());
            latest.append(report);
        } else if (report.reportTime > latest[*found].reportTime) {
            latest[*found] = report;
        }
    }
    // Cut only after the whole scan, so a late report can still renew one of the events that stay.
    if (latest.size() > kMaxEvents) {
        latest.resize(kMaxEvents);
    }
    return latest;
}

QList<MapPolygon> polygonsForCodes(const QStringList& codes, const QList<JmaGisArea>& areas,
                                   const QString& title) {
    QColor border = kAreaFill;
    border.setAlphaF(kAreaBorderOpacity);
    QList<MapPolygon> polygons;
    QSet<QString> drawn;
    for (const JmaGisArea& area : areas) {
        // A code that occurs in several catalogue entries is drawn from the first one only, with
        // all the polygons of that entry.
        if (!codes.contains(area.code) || drawn.contains(area.code)) {
            continue;
        }
        drawn.insert(area.code);
        const QString hit = area.name + QStringLiteral(" · ") + title;
        for (const JmaGisPolygon& polygon : area.polygons) {
            polygons.append(
                {polygon.outer, polygon.holes, kAreaFill, border, kAreaBorderWidth, false, hit});
        }
    }
    return polygons;
}

}  // namespace jma_gis_warning_layers

// The default loader keeps a reference to the catalogue, which therefore has to outlive this view.
JmaGisWarningLayers::JmaGisWarningLayers(const MapLayerContext& context, AreaLoader loader)
    : MapLayerView(context, MapSlot::JmaGisWarnings),
      m_loader(loader ? std::move(loader)
                      : [&catalog = context.scope.read(jmaGisCatalogProvider).get()](
                            JmaGisLayer layer) { return catalog.load(layer); }) {
    context.scope.listen(jmaXmlReportsProvider, this, [this](const auto&) { rebuild(); });
    rebuild();
}

JmaGisWarningLayers::~JmaGisWarningLayers() = default;

void JmaGisWarningLayers::ensureLoaded(const QList<JmaXmlReport>& reports) {
    QList<JmaGisLayer> requested;
    if (std::any_of(reports.cbegin(), reports.cend(), jma_xml_layers::isEarlyWarning)) {
        requested.append(JmaGisLayer::forecastLocal);
    }
    QStringList names;
    for (JmaGisLayer layer : requested) {
        names.append(jma_gis_catalog::layerName(layer));
    }
    // Without an early warning the key is empty, just as m_loadedKey starts out, so a map that has
    // had no warning returns here without touching anything.
    const QString key = names.join(u',');
    if (key == m_loadedKey) {
        return;
    }
    // Set before the loads start, so that rebuilds during a load find the same key and do not
    // start it a second time.
    m_loadedKey = key;
    if (requested.isEmpty()) {
        m_loaded.clear();
        m_pending = 0;
        return;
    }
    // What this key's loads bring; taken only when every one has succeeded.
    struct Gathering {
        QHash<JmaGisLayer, QList<JmaGisArea>> areas;
        qsizetype remaining = 0;
        bool failed = false;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->remaining = requested.size();
    m_pending = static_cast<int>(requested.size());
    for (JmaGisLayer layer : requested) {
        // Parented to the view: a load that ends after it is gone reaches no one.
        auto* watcher = new QFutureWatcher<QList<JmaGisArea>>(this);
        // Connected before setFuture, so that a future which is already finished is still noticed.
        connect(watcher, &QFutureWatcherBase::finished, this,
                [this, watcher, layer, key, gathering] {
                    watcher->deleteLater();
                    try {
                        // result() rethrows what the load threw. It is caught here so that the
                        // count below still goes down and the last load can settle the set.
                        gathering->areas.insert(layer, watcher->result());
                    } catch (...) {
                        // Kept silent: the key stays, so this set is not asked for again.
                        gathering->failed = true;
                    }
                    // The decrement stands first so that it happens for an outdated key too. A
                    // result whose key is no longer the current one is dropped.
                    if (--gathering->remaining > 0 || key != m_loadedKey) {
                        return;
                    }
                    m_pending = 0;
                    if (!gathering->failed) {
                        // The areas are swapped in as a whole before the rebuild. The key is
                        // unchanged, so that rebuild starts no new load.
                        m_loaded = gathering->areas;
                        rebuild();
                    }
                    Q_EMIT readyChanged();
                });
        watcher->setFuture(m_loader(layer));
    }
}

void JmaGisWarningLayers::buildLayers() {
    const std::shared_ptr<const QList<JmaXmlReport>> reports =
        context().scope.watch(jmaXmlReportsProvider);
    ensureLoaded(*reports);
    // Empty until the load has succeeded; the loop below then yields no polygons.
    const QList<JmaGisArea> areas = m_loaded.value(JmaGisLayer::forecastLocal);
    QList<MapPolygon> polygons;
    // Codes are made unique within one report only. An area named by two events gets two polygons,
    // each with its own title as hit text.
    for (const JmaXmlReport& report : jma_gis_warning_layers::latestEarthquakes(*reports)) {
        polygons.append(
            jma_gis_warning_layers::polygonsForCodes(report.areaCodes, areas, report.title));
    }
    MapLayerList layers;
    if (!polygons.isEmpty()) {
        layers.append(std::make_shared<PolygonLayer>(std::move(polygons)));
    }
    // An empty list is published as well, so that the slot learns when no warning is left.
    publish(std::move(layers));
}

}  // namespace varnek
