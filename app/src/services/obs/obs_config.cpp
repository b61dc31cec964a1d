/*
 * Copies the recorder's options out of the settings, filling in a blank host and fitting wide
 * numbers into int.
 */
#include "services/obs/obs_config.h"

#include <algorithm>
#include <limits>

#include "config/settings.h"

namespace varnek {

namespace {

// Clamps, since a bare cast would wrap: 5000000000 becomes 2147483647 and not 705032704.
int toInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

}  // namespace

ObsConfig ObsConfig::fromSettings(const Settings& settings) {
    ObsConfig config;
    config.enabled = settings.obsEnabled;
    const QString host = settings.obsHost.trimmed();
    config.host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    config.port = toInt(settings.obsPort);
    config.password = settings.obsPassword;
    config.tailSeconds = toInt(settings.obsTailSeconds);
    config.merge = settings.obsMerge;
    config.ffmpegPath = settings.obsFfmpegPath;
    return config;
}

bool ObsConfig::sameConnection(const ObsConfig& other) const {
    // The other options play no part in reaching OBS, so a change to them alone still compares as
    // the same connection.
    return host == other.host && port == other.port && password == other.password;
}

}  // namespace varnek
