/*
 * Fills in the hosts for the map tiles: fromEnvironment() takes the built-in set and replaces each
 * host whose variable holds a bare host or host:port.
 */
#include "endpoints/tile_hosts.h"

#include <QLoggingCategory>
#include <QUrl>

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcTileHosts, "varnek.services.tile_hosts")

// host[:port] and nothing else: no scheme, user, path, query or fragment.
bool isBareAuthority(const QString& text) {
    // These characters would end or split the authority once the scheme is put in front, so they
    // are refused before parsing.
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('@')) ||
        text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('#'))) {
        return false;
    }
    const QUrl url(QStringLiteral("https://") + text, QUrl::StrictMode);
    // The parsed authority must equal the text exactly: localhost:8080 passes, while a host with
    // capitals fails because QUrl lowercases it.
    return url.isValid() && !url.host().isEmpty() && url.authority() == text;
}

// Changes target only on accepted text, so a bad value leaves the built-in host in place.
void overrideTileHost(const QProcessEnvironment& environment, const QString& variable,
                      QString& target) {
    if (!environment.contains(variable)) {
        return;
    }
    const QString text = environment.value(variable);
    if (isBareAuthority(text)) {
        target = text;
        qCInfo(lcTileHosts).noquote() << variable << "set: tiles from" << text;
    } else {
        qCWarning(lcTileHosts).noquote() << variable << "ignored: not a host or host:port:" << text;
    }
}

}  // namespace

TileHosts TileHosts::builtIn() {
    return TileHosts{
        .street = {},
        .jma = QString::fromLatin1(kJmaHost),
        .radar = QString::fromLatin1(kRadarHost),
    };
}

TileHosts TileHosts::fromEnvironment(const QProcessEnvironment& environment) {
    TileHosts hosts = builtIn();
    overrideTileHost(environment, QStringLiteral("VARNEK_TILE_STREET_HOST"), hosts.street);
    overrideTileHost(environment, QStringLiteral("VARNEK_TILE_JMA_HOST"), hosts.jma);
    overrideTileHost(environment, QStringLiteral("VARNEK_TILE_RADAR_HOST"), hosts.radar);
    return hosts;
}

}  // namespace varnek
