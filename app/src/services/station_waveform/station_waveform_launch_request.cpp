/*
 * Writes a station as command-line switches and reads it back, so the process that opens the
 * waveform window and the one that shows it share one text form. Both directions use the same
 * prefixes, and a value sits in the same argument as its switch, so it may itself hold spaces or
 * "=".
 */
#include "services/station_waveform/station_waveform_launch_request.h"

#include "io/number_text.h"

namespace varnek {

namespace {

// A decimal number as the child reads it: C-locale digits, 0 when there is none.
double coordinateOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// The "=" is part of the prefix, so cutting off the prefix length leaves exactly the value:
// "--waveform-lat=35.0" gives "35.0".
const QString kCodeSwitch = QStringLiteral("--waveform-code=");
const QString kNameSwitch = QStringLiteral("--waveform-name=");
const QString kKindSwitch = QStringLiteral("--waveform-kind=");
const QString kLatSwitch = QStringLiteral("--waveform-lat=");
const QString kLonSwitch = QStringLiteral("--waveform-lon=");

}  // namespace

QStringList StationWaveformLaunchRequest::toArgs() const {
    return {
        QStringLiteral("--waveform"),         kCodeSwitch + station.id,
        kNameSwitch + station.name,           kKindSwitch + station.kind,
        kLatSwitch + numberText(station.lat), kLonSwitch + numberText(station.lon),
    };
}

StationWaveformLaunchRequest StationWaveformLaunchRequest::parse(const QStringList& arguments) {
    StationWaveformLaunchRequest request;
    Station& station = request.station;
    QString lat;
    QString lon;
    for (const QString& argument : arguments) {
        if (argument.startsWith(kCodeSwitch)) {
            station.id = argument.mid(kCodeSwitch.size());
        } else if (argument.startsWith(kNameSwitch)) {
            station.name = argument.mid(kNameSwitch.size());
        } else if (argument.startsWith(kKindSwitch)) {
            station.kind = argument.mid(kKindSwitch.size());
        } else if (argument.startsWith(kLatSwitch)) {
            lat = argument.mid(kLatSwitch.size());
        } else if (argument.startsWith(kLonSwitch)) {
            lon = argument.mid(kLonSwitch.size());
        }
    }
    // Converted after the loop, so the last switch decides even when it is unreadable: "35.5"
    // followed by "x" gives 0, not 35.5.
    station.lat = coordinateOf(lat);
    station.lon = coordinateOf(lon);
    return request;
}

}  // namespace varnek
