#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace varnek {

// One reading of a live station (feed networks, plugins, the local phone).
struct Station {
    QString id{};    // station code; plugin stations "<plugin id>:<station id>"
    QString name{};  // display name
    double lat = 0.0;
    double lon = 0.0;
    // Network or source key: "knet", "snet", "seisjs", "palert", "kma", "local" ...
    QString kind{};
    std::optional<double> pga{};     // gal
    std::optional<double> shindo{};  // instrumental (real-time) intensity
    std::optional<QDateTime> time{};

    // Only K-NET stations with a code open the waveform window.
    bool supportsWaveform() const;

    friend bool operator==(const Station&, const Station&) = default;
};

namespace models {

// Stations without an intensity first (by id), then by rising intensity (ties
// by id), so that the strongest are painted last and lie on top.
QList<Station> sortStationsForPainting(const QList<Station>& stations);

}  // namespace models
}  // namespace varnek
