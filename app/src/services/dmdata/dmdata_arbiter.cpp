/*
 * Writes the switches out as one line of text, with the three disable results worked out at the
 * call instead of the stored take-over switches.
 */
#include "services/dmdata/dmdata_arbiter.h"

namespace varnek {

QString DmdataArbiter::toString() const {
    const auto flag = [](bool value) { return QLatin1String(value ? "true" : "false"); };
    return QStringLiteral(
               "DmdataArbiter(enabled=%1, bound=%2, connected=%3, contracted=%4, disable: eew=%5 "
               "quake=%6 tsunami=%7)")
        .arg(flag(enabled), flag(bound), flag(connected), contracted.toString(),
             flag(disableFreeEew()), flag(disableFreeEarthquake()), flag(disableFreeTsunami()));
}

}  // namespace varnek
