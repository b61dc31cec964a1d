#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "map/kit/layers/map_polygon.h"
#include "map/map_layer_view.h"
#include "products/jma/jma_xml_report.h"
#include "services/bulletins/jma/jma_gis_catalog.h"

namespace varnek {

namespace jma_gis_warning_layers {

// The fill of a named area; its border is the same colour, nearly opaque.
inline const QColor kAreaFill = QColor::fromRgba(0x88FFB300);
inline constexpr double kAreaBorderOpacity = 0.95;
inline constexpr double kAreaBorderWidth = 1.2;
inline constexpr qsizetype kMaxEvents = 3;

// Per event the early warning with the greatest report time (as text; a tie
// keeps the earlier), events in the order of their first warning; the first three.
QList<JmaXmlReport> latestEarthquakes(const QList<JmaXmlReport>& reports);

// One polygon per polygon of every area whose code the bulletin names, each
// code once, in catalogue order; hit value "<area> · <title>".
QList<MapPolygon> polygonsForCodes(const QStringList& codes, const QList<JmaGisArea>& areas,
                                   const QString& title);

}  // namespace jma_gis_warning_layers

// The local forecast areas the newest JMA early warnings name, filled. The
// areas are loaded when the first warning appears and let go when none is
// left; a failed load is tried again only after that.
class JmaGisWarningLayers final : public MapLayerView {
    Q_OBJECT
public:
    // Loads a layer's areas; the process's catalogue unless a test gives its own.
    using AreaLoader = std::function<QFuture<QList<JmaGisArea>>(JmaGisLayer)>;

    explicit JmaGisWarningLayers(const MapLayerContext& context, AreaLoader loader = {});
    ~JmaGisWarningLayers() override;

    bool isReady() const override { return m_pending == 0; }

private:
    void buildLayers() override;
    void ensureLoaded(const QList<JmaXmlReport>& reports);

    AreaLoader m_loader;
    QHash<JmaGisLayer, QList<JmaGisArea>> m_loaded;
    QString m_loadedKey;
    int m_pending = 0;  // layer loads still running for the current key
};

}  // namespace varnek
