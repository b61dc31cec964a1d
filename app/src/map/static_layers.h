#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "geo_names/admin_region.h"
#include "geo_names/geo_utils.h"
#include "map/kit/layers/map_polygon.h"
#include "map/kit/layers/map_polyline.h"
#include "models/lat_lng.h"

template <typename T>
class QPromise;

namespace varnek {

// One tsunami forecast coast segment, possibly of several lines.
struct TsunamiSegment {
    QString code;
    QString name;
    QString enName;
    QList<QList<LatLng>> lines;

    // The identity the tsunami layers look styles up by: code|name|enName.
    QString key() const;
};

// The geodata that ships with the program, read once per process. Files are
// read, decoded, turned into records and simplified for zooms 3 to 10 on two
// workers; the UI thread only takes over the finished, immutable result.
class StaticLayers : public QObject {
    Q_OBJECT

public:
    // The process's one holder, reading the assets laid beside the executable.
    static StaticLayers& instance();

    // Reads from `assetsDir` (the folder holding "Resource/"); the app uses instance().
    explicit StaticLayers(QString assetsDir, QObject* parent = nullptr);
    ~StaticLayers() override;

    // The main load (land, faults, plate boundaries, coast segments, tide
    // stations): started by the first call, the same load for every later one.
    // It never fails; what a loader could not read stays empty.
    QFuture<void> ensureLoaded();
    // The administrative regions, likewise.
    QFuture<void> ensureAdminLoaded();

    // Descriptors for a zoom level, built once per zoom and then the same
    // list; empty (and not cached) while there is nothing to draw.
    QList<MapPolygon> landForZoom(int zoom);
    QList<MapPolyline> faultsForZoom(int zoom);
    QList<MapPolyline> boundariesForZoom(int zoom);

    bool loaded() const { return m_loaded; }
    const QList<geo_utils::Polygon>& landPolygons() const { return m_landPolygons; }
    const QStringList& landNames() const { return m_landNames; }
    // One entry per fault feature: that feature's lines.
    const QList<QList<QList<LatLng>>>& faultLines() const { return m_faultLines; }
    const QStringList& faultNames() const { return m_faultNames; }
    const QList<QList<QList<LatLng>>>& boundaryLines() const { return m_boundaryLines; }
    const QList<TsunamiSegment>& chineseSegments() const { return m_chineseSegments; }
    const QList<TsunamiSegment>& japaneseSegments() const { return m_japaneseSegments; }
    const QHash<QString, LatLng>& tideStations() const { return m_tideStations; }
    const QList<AdminRegion>& adminRegions() const { return m_adminRegions; }

Q_SIGNALS:
    // Once after the main load, and once after an admin load that succeeded.
    void changed();

public:
    // What the workers hand over, whole and immutable.
    struct MainLoad;
    struct AdminLoad;

private:
    void takeMainLoad(const MainLoad& load);
    bool takeAdminLoad(const AdminLoad& load);

    QString m_assetsDir;
    bool m_loaded = false;
    QList<geo_utils::Polygon> m_landPolygons;
    QStringList m_landNames;
    QList<QList<QList<LatLng>>> m_faultLines;
    QStringList m_faultNames;
    QList<QList<QList<LatLng>>> m_boundaryLines;
    QStringList m_boundaryNames;
    QList<TsunamiSegment> m_chineseSegments;
    QList<TsunamiSegment> m_japaneseSegments;
    QHash<QString, LatLng> m_tideStations;
    QList<AdminRegion> m_adminRegions;
    QMap<int, QList<MapPolygon>> m_landCache;
    QMap<int, QList<MapPolyline>> m_faultCache;
    QMap<int, QList<MapPolyline>> m_boundaryCache;
    std::optional<QFuture<void>> m_mainLoad;
    std::optional<QFuture<void>> m_adminLoad;
    // Held here as well as by the load's continuation: a continuation still queued when the
    // application ends is dropped in its clean-up, and the last owner of an unfinished promise
    // would then report it finished there, posting an event under the event queue's lock.
    std::shared_ptr<QPromise<void>> m_mainPromise;
    std::shared_ptr<QPromise<void>> m_adminPromise;
};

}  // namespace varnek
