/*
 * Reads the coast lines of forecast zones and countries from two gzipped GeoJSON assets and
 * answers lookups on them. The first ensureLoaded starts the coroutine runLoad, which decodes one
 * file after the other, stores the results, finishes the shared promise and then emits changed.
 * Lookups read the stored containers directly, so they find nothing before that. countryFor passes
 * both the message text and the aliases through norm, which makes their spellings comparable.
 */
#include "map/layers/bulletins/noaa_tsunami_geo.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/unawaited_task.h"
#include "config/asset_paths.h"
#include "geo_names/geo_utils.h"
#include "io/format_error.h"
#include "io/json/balanced_json.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcNoaaGeo, "varnek.map.noaa")

using Json = nlohmann::json;

// A missing or null property gives an empty text. A value that is no string is written out as
// JSON, so a numeric code 12 becomes "12" and can still serve as a key.
QString noaaGeoText(const Json& feature, const char* name) {
    const auto properties = feature.find("properties");
    if (properties == feature.end() || !properties->is_object()) {
        return {};
    }
    const auto value = properties->find(name);
    if (value == properties->end() || value->is_null()) {
        return {};
    }
    return value->is_string() ? QString::fromStdString(value->get<std::string>())
                              : QString::fromStdString(value->dump());
}

// The lines of a feature whose geometry is an object; none otherwise.
std::optional<QList<QList<LatLng>>> noaaGeoLines(const Json& feature) {
    const auto geometry = feature.find("geometry");
    if (geometry == feature.end() || !geometry->is_object()) {
        return std::nullopt;
    }
    const auto type = geometry->find("type");
    const auto coordinates = geometry->find("coordinates");
    if (type == geometry->end() || !type->is_string() || coordinates == geometry->end()) {
        return QList<QList<LatLng>>{};
    }
    return geo_utils::linesFromGeometry(type->get<std::string>(), *coordinates);
}

// The path is a reference, so the caller's string has to live until the task is done; runLoad
// holds it in its own coroutine frame. A file that cannot be opened throws, and the exception
// surfaces at the caller's co_await.
QCoro::Task<Json> noaaGeoDecode(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormatError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    co_return co_await BalancedJson::decodeGzipJson(file.readAll());
}

QHash<QString, NoaaZoneGeo> noaaGeoZonesOf(const Json& root) {
    QHash<QString, NoaaZoneGeo> zones;
    for (const Json& feature : geo_utils::featuresOf(root)) {
        std::optional<QList<QList<LatLng>>> lines = noaaGeoLines(feature);
        const QString code = noaaGeoText(feature, "code");
        if (!lines || code.isEmpty() || lines->isEmpty()) {
            continue;
        }
        // insert replaces, so of several features with the same code the last one counts.
        zones.insert(code, NoaaZoneGeo{noaaGeoText(feature, "name"), std::move(*lines)});
    }
    return zones;
}

QList<NoaaCountryGeo> noaaGeoCountriesOf(const Json& root) {
    QList<NoaaCountryGeo> countries;
    for (const Json& feature : geo_utils::featuresOf(root)) {
        std::optional<QList<QList<LatLng>>> lines = noaaGeoLines(feature);
        // Unlike a zone, a country without a code is kept, because it is found by its aliases.
        if (!lines || lines->isEmpty()) {
            continue;
        }
        QStringList aliases;
        const auto properties = feature.find("properties");
        if (properties != feature.end() && properties->is_object()) {
            const auto names = properties->find("aliases");
            if (names != properties->end() && names->is_array()) {
                for (const Json& alias : *names) {
                    aliases.append((alias.is_string()
                                        ? QString::fromStdString(alias.get<std::string>())
                                        : QString::fromStdString(alias.dump()))
                                       .toUpper());
                }
            }
        }
        countries.append({noaaGeoText(feature, "code"), aliases, std::move(*lines)});
    }
    return countries;
}

}  // namespace

NoaaTsunamiGeo& NoaaTsunamiGeo::instance() {
    // Never destroyed: listeners and the pending load may outlive any exit order.
    static NoaaTsunamiGeo* geo = new NoaaTsunamiGeo(asset_paths::assetsDir());
    return *geo;
}

NoaaTsunamiGeo::NoaaTsunamiGeo(QString assetsDir, QObject* parent)
    : QObject(parent), m_assetsDir(std::move(assetsDir)) {}

NoaaTsunamiGeo::~NoaaTsunamiGeo() = default;

QFuture<void> NoaaTsunamiGeo::ensureLoaded() {
    // The future is kept after completion as well, so a failed asset is not read again by a later
    // call.
    if (m_load) {
        return *m_load;
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Stored before the coroutine is started: a QCoro task runs at once up to its first
    // suspension, and a call to ensureLoaded from within it must find this load.
    m_load = promise->future();
    const QDir dir(m_assetsDir);
    // Not awaited: it runs until the promise is kept.
    startUnawaited(
        QStringLiteral("NOAA tsunami zones load"),
        runLoad(this, dir.filePath(QStringLiteral("Resource/noaa_tsunami_zones.geojson.gz")),
                dir.filePath(QStringLiteral("Resource/noaa_tsunami_countries.geojson.gz")),
                std::move(promise)));
    return *m_load;
}

// The parameters are taken by value because they have to survive the suspensions inside the
// coroutine frame. The holder is only watched through a QPointer, as it can be destroyed in the
// meantime.
QCoro::Task<void> NoaaTsunamiGeo::runLoad(QPointer<NoaaTsunamiGeo> self, QString zonesPath,
                                          QString countriesPath,
                                          std::shared_ptr<QPromise<void>> promise) {
    // Left unset by a failed read, which keeps a failure apart from an asset without usable
    // features. Each file has its own try block, so one can fail and the other still be stored.
    std::optional<QHash<QString, NoaaZoneGeo>> zones;
    std::optional<QList<NoaaCountryGeo>> countries;
    try {
        zones = noaaGeoZonesOf(co_await noaaGeoDecode(zonesPath));
    } catch (const std::exception& error) {
        qCWarning(lcNoaaGeo).noquote()
            << QStringLiteral("NOAA forecast zone coasts load failed: ") +
                   QString::fromUtf8(error.what());
    }
    try {
        countries = noaaGeoCountriesOf(co_await noaaGeoDecode(countriesPath));
    } catch (const std::exception& error) {
        qCWarning(lcNoaaGeo).noquote() << QStringLiteral("NOAA country coasts load failed: ") +
                                              QString::fromUtf8(error.what());
    }
    // The holder may be gone by now (only a test's own one ever is).
    if (self) {
        if (zones) {
            self->m_zones = std::move(*zones);
        }
        if (countries) {
            self->m_countries = std::move(*countries);
        }
        // Set even when both reads failed; otherwise a view waiting for the geometry would never
        // become ready.
        self->m_loaded = true;
    }
    // Data and flag are in place before anyone waiting is told. The pointer is tested again
    // afterwards because code that runs on completion may delete the holder.
    promise->finish();
    if (self) {
        Q_EMIT self->changed();
    }
}

QString NoaaTsunamiGeo::zoneName(const QString& code) const {
    const auto found = m_zones.constFind(code);
    return found == m_zones.constEnd() ? QString() : found->name;
}

// Accented letters are replaced by a space too, not by their base letter: "Côte d'Ivoire" becomes
// "C TE D IVOIRE". This does no harm to matching as long as both sides go through here.
QString NoaaTsunamiGeo::norm(const QString& text) {
    QString out = text.toUpper();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ')) {
            c = u' ';
        }
    }
    return out.simplified();
}

std::optional<NoaaCountryGeo> NoaaTsunamiGeo::countryFor(const QString& text) const {
    const QString q = norm(text);
    // Stops a text without usable characters from equalling an alias that also normalises to
    // nothing.
    if (q.isEmpty()) {
        return std::nullopt;
    }
    // The exact pass covers all the countries before the partial one starts, so a partial hit in
    // an early country cannot win over an exact one further down.
    for (const NoaaCountryGeo& country : m_countries) {
        for (const QString& alias : country.aliases) {
            if (norm(alias) == q) {
                return country;
            }
        }
    }
    // The added spaces limit hits to whole words: "CHILE" is found in " NORTHERN CHILE ", but
    // "OMAN" is not found in " ROMANIA ".
    const QString padded = u' ' + q + u' ';
    const NoaaCountryGeo* best = nullptr;
    qsizetype bestLength = 0;
    for (const NoaaCountryGeo& country : m_countries) {
        for (const QString& alias : country.aliases) {
            const QString a = norm(alias);
            // Starting from length 0, the strict comparison rejects empty aliases and keeps the
            // first of equal lengths. In "PAPUA NEW GUINEA COAST" the alias "PAPUA NEW GUINEA"
            // (16) beats "GUINEA" (6).
            if (a.size() > bestLength && padded.contains(u' ' + a + u' ')) {
                best = &country;
                bestLength = a.size();
            }
        }
    }
    return best == nullptr ? std::nullopt : std::optional<NoaaCountryGeo>(*best);
}

}  // namespace varnek
