#include "services/station_waveform/station_waveform_launch_request.h"

#include <QLocale>

namespace varnek {

namespace {

// The shortest decimal that reads back as the same double; a whole number
// keeps its decimal point so the child reads it as a real.
QString coordinateText(double value) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

}  // namespace

QStringList StationWaveformLaunchRequest::toArgs() const {
    return {
        QStringLiteral("--waveform"),
        QStringLiteral("--waveform-code=") + station.id,
        QStringLiteral("--waveform-name=") + station.name,
        QStringLiteral("--waveform-kind=") + station.kind,
        QStringLiteral("--waveform-lat=") + coordinateText(station.lat),
        QStringLiteral("--waveform-lon=") + coordinateText(station.lon),
    };
}

}  // namespace varnek
