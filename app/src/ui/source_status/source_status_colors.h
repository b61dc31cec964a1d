#pragma once

#include <QColor>

#include "state/source_status_provider.h"
#include "ui/source_status/source_status_figures.h"

namespace varnek {
struct ColorScheme;
}

// The one palette of the source-status page: badges, summary and hour strip.
namespace varnek::source_status {

inline const QColor kOkGreen{0x56, 0xD8, 0x90};
inline const QColor kErrorRed{0xF1, 0x78, 0x78};
inline const QColor kWaitingAmber{0xF0, 0xB9, 0x57};

// Green, red, amber, and the theme's outline colour for a source switched off.
QColor statusColor(SourceHealth health, const ColorScheme& colors);

// A minute of the strip: green for ok reports only, red for error reports only, amber for
// both, the theme's outline-variant colour without either.
QColor minuteColor(MinuteHealth minute, const ColorScheme& colors);

}  // namespace varnek::source_status
