#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "models/lat_lng.h"

namespace varnek {

// The JMA GIS area layers that ship as assets.
enum class JmaGisLayer { forecastLocal };

namespace jma_gis_catalog {

// The asset's file name, read from "Resource/" of the assets folder.
QString assetFileName(JmaGisLayer layer);
// The layer's name in keys and messages ("forecastLocal").
QString layerName(JmaGisLayer layer);

}  // namespace jma_gis_catalog

// One polygon of an area: an outer ring of at least three points and holes of
// at least three points each.
struct JmaGisPolygon {
    QList<LatLng> outer{};
    QList<QList<LatLng>> holes{};
};

// One JMA forecast area; an area drawn only as lines has no polygons.
struct JmaGisArea {
    QString code{};
    QString name{};
    QList<JmaGisPolygon> polygons{};
};

// The shipped JMA area geometry, read once per layer for the whole run: every
// caller of a layer gets the same load, a failed one included.
class JmaGisCatalog {
public:
    // The process's one catalogue, reading the assets laid beside the executable.
    static JmaGisCatalog& instance();

    // Reads from `assetsDir` (the folder holding "Resource/"); the app uses instance().
    explicit JmaGisCatalog(QString assetsDir);

    // The layer's areas in file order. The first call reads the asset on the
    // UI thread and decodes it on a worker; the future fails with the error of
    // a missing asset, a damaged stream or a malformed collection.
    QFuture<QList<JmaGisArea>> load(JmaGisLayer layer);

    // The areas of a decoded feature collection; throws FormatError for a
    // value of the wrong kind.
    static QList<JmaGisArea> areasOf(const nlohmann::json& root);
    static QList<JmaGisPolygon> polygons(const nlohmann::json& geometry);
    static QList<QList<LatLng>> lines(const nlohmann::json& geometry);
    // The [longitude, latitude, ...] entries of a list; others are skipped.
    static QList<LatLng> ring(const nlohmann::json& coordinates);

private:
    QFuture<QList<JmaGisArea>> startLoad(JmaGisLayer layer);

    QString m_assetsDir;
    QHash<JmaGisLayer, QFuture<QList<JmaGisArea>>> m_loads;
};

}  // namespace varnek
