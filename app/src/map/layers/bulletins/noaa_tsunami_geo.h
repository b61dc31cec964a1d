#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/lat_lng.h"

namespace varnek {

// One NWS coastal forecast zone.
struct NoaaZoneGeo {
    QString name{};
    QList<QList<LatLng>> lines{};
};

// One country's coast, with the upper-case names messages give it.
struct NoaaCountryGeo {
    QString code{};  // may be empty
    QStringList aliases{};
    QList<QList<LatLng>> lines{};
};

// The coast geometry NOAA tsunami messages refer to: forecast zones by code and
// countries by name, read once from two shipped assets. Each asset fails apart
// with its own console line; the load itself always completes and tells the
// listeners once.
class NoaaTsunamiGeo : public QObject {
    Q_OBJECT
public:
    // The process's one holder, reading the assets laid beside the executable.
    static NoaaTsunamiGeo& instance();

    // Reads from `assetsDir` (the folder holding "Resource/"); the app uses instance().
    explicit NoaaTsunamiGeo(QString assetsDir, QObject* parent = nullptr);
    ~NoaaTsunamiGeo() override;

    // Started by the first call; every later call gets the same load. Never fails.
    QFuture<void> ensureLoaded();

    // The zone's name; empty for an unknown code and before the load.
    QString zoneName(const QString& code) const;
    // The country a message names: an exact alias first, else the longest
    // alias found as whole words in the text (the first of equal lengths).
    std::optional<NoaaCountryGeo> countryFor(const QString& text) const;
    // Upper case, every character but A-Z, 0-9 and space made a space, runs of
    // white space made one, both ends trimmed.
    static QString norm(const QString& text);

    const QHash<QString, NoaaZoneGeo>& zones() const { return m_zones; }
    const QList<NoaaCountryGeo>& countries() const { return m_countries; }
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    // Once, when the load has finished.
    void changed();

private:
    static QCoro::Task<void> runLoad(QPointer<NoaaTsunamiGeo> self, QString zonesPath,
                                     QString countriesPath,
                                     std::shared_ptr<QPromise<void>> promise);

    QString m_assetsDir;
    QHash<QString, NoaaZoneGeo> m_zones;
    QList<NoaaCountryGeo> m_countries;
    bool m_loaded = false;
    std::optional<QFuture<void>> m_load;
};

}  // namespace varnek
