#include "services/station_waveform/station_waveform_launch_request.h"

#include "io/number_text.h"

namespace varnek {

QStringList StationWaveformLaunchRequest::toArgs() const {
    return {
        QStringLiteral("--waveform"),
        QStringLiteral("--waveform-code=") + station.id,
        QStringLiteral("--waveform-name=") + station.name,
        QStringLiteral("--waveform-kind=") + station.kind,
        QStringLiteral("--waveform-lat=") + numberText(station.lat),
        QStringLiteral("--waveform-lon=") + numberText(station.lon),
    };
}

}  // namespace varnek
