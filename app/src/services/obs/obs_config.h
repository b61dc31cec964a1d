#pragma once

#include <QString>

namespace varnek {

struct Settings;

// What the OBS recorder is told to do, taken from the (effective) settings.
struct ObsConfig {
    bool enabled = false;
    QString host = QStringLiteral("127.0.0.1");
    int port = 4455;
    QString password;
    int tailSeconds = 20;
    bool merge = true;
    QString ffmpegPath;  // as configured, untrimmed

    // The host is trimmed, and a blank one is 127.0.0.1.
    static ObsConfig fromSettings(const Settings& settings);

    // Same host, port and password: the connection can stay.
    bool sameConnection(const ObsConfig& other) const;

    bool operator==(const ObsConfig&) const = default;
};

}  // namespace varnek
