/*
 * Gives a test its own NOAA coasts by writing gzipped GeoJSON into a temporary directory. Features
 * are built with line() and written first, then a NoaaTsunamiGeo is constructed on path() and run
 * through load(). The directory is removed with this object, so the object has to outlive the
 * load.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "map/layers/bulletins/noaa_tsunami_geo.h"
#include "support/servers/dmdata_standin.h"

namespace varnek::testing {

// An asset folder for NoaaTsunamiGeo: writes the two collections it reads.
class NoaaGeoAssets {
public:
    // QFile does not create missing parent folders, so this one must exist before the first write.
    NoaaGeoAssets() { QDir(m_dir.path()).mkpath(QStringLiteral("Resource")); }

    static nlohmann::json line(nlohmann::json properties, nlohmann::json coordinates) {
        // Each inner pair starts with a string, so nlohmann builds objects here; number pairs such
        // as {-150, 60} stay arrays, longitude first.
        return {{"type", "Feature"},
                {"properties", std::move(properties)},
                {"geometry", {{"type", "LineString"}, {"coordinates", std::move(coordinates)}}}};
    }

    void writeZones(const nlohmann::json& features) const { write("zones", features); }
    void writeCountries(const nlohmann::json& features) const { write("countries", features); }
    QString path() const { return m_dir.path(); }

    // Starts the load and runs the event loop until it has finished.
    static bool load(NoaaTsunamiGeo& geo) {
        const QFuture<void> load = geo.ensureLoaded();
        // True means finished, not complete: a load without the zones file also ends this way.
        return QTest::qWaitFor([&] { return load.isFinished(); }, 30'000);
    }

private:
    void write(const char* stem, const nlohmann::json& features) const {
        QFile file(QDir(m_dir.path())
                       .filePath(QStringLiteral("Resource/noaa_tsunami_%1.geojson.gz")
                                     .arg(QLatin1String(stem))));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(gzipBytes(QByteArray::fromStdString(
                nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump())));
        }
    }

    QTemporaryDir m_dir;
};

}  // namespace varnek::testing
