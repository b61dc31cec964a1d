#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma/jma_observed_intensity.h"
#include "products/jma/jma_xml_report.h"

namespace varnek {

// Where the JMA seismic intensity stations stand: JMA reports name the stations that felt a
// quake but give no positions. Names are compared without asterisks and spaces, the marks JMA
// adds to stations of other operators.
class JmaStationCatalog {
public:
    // Reads a shipped asset as text, given its path below the assets folder.
    using TextLoader = std::function<QCoro::Task<QString>(QString relativePath)>;

    static inline const QString kAssetPath = QStringLiteral("layers/jma_intensity_stations.json");

    explicit JmaStationCatalog(TextLoader loader);

    // Loads the stations unless they are loaded. A missing asset or text that is not JSON fails
    // and leaves the catalogue unloaded, so that the next call tries again; JSON that is not a
    // list loads an empty catalogue for good. The caller keeps the catalogue alive meanwhile.
    QCoro::Task<void> ensureLoaded();
    bool loaded() const { return m_stations.has_value(); }

    // The report's known stations in its order, with their intensities as written; none before
    // the load, for a report without station lines or when no station is known.
    std::optional<JmaObservedIntensity> observedFrom(const JmaXmlReport& report) const;

private:
    struct Position {
        double latitude;
        double longitude;
    };

    TextLoader m_loader;
    std::optional<QHash<QString, Position>> m_stations;
};

}  // namespace varnek
