/*
 * Maps the health of a source or of a single minute to its display colour, with fixed colours for
 * the active states and a theme colour for the neutral one.
 */
#include "ui/source_status/source_status_colors.h"

#include "theme/app_theme.h"

namespace varnek::source_status {

QColor statusColor(SourceHealth health, const ColorScheme& colors) {
    // Without a default label, compilers can warn when a new state is not handled. The disabled
    // case leaves the switch for the theme colour below.
    switch (health) {
        case SourceHealth::ok:
            return kOkGreen;
        case SourceHealth::error:
            return kErrorRed;
        case SourceHealth::idle:
            return kWaitingAmber;
        case SourceHealth::disabled:
            break;
    }
    return colors.outline;
}

QColor minuteColor(MinuteHealth minute, const ColorScheme& colors) {
    switch (minute) {
        case MinuteHealth::okOnly:
            return kOkGreen;
        case MinuteHealth::errorOnly:
            return kErrorRed;
        case MinuteHealth::mixed:
            return kWaitingAmber;
        case MinuteHealth::none:
            break;
    }
    return colors.outlineVariant;
}

}  // namespace varnek::source_status
