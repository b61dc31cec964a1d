#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

#include "models/noaa_tsunami_message.h"
#include "models/tsunami_alert.h"
#include "texts/noaa_str.h"

namespace varnek::noaa_tsunami_alerts {

// A NOAA zone code's name, or "" when it is not known.
using ZoneNameLookup = std::function<QString(const QString& zoneCode)>;

// One alert per message, in order, so that the tsunami page shows NOAA messages with the cards
// and tables of the other agencies.
QList<TsunamiAlert> noaaMessagesToAlerts(const QList<NoaaTsunamiMessage>& messages,
                                         const NoaaStr& strings, const ZoneNameLookup& zoneName);
TsunamiAlert noaaMessageToAlert(const NoaaTsunamiMessage& message, const NoaaStr& strings,
                                const ZoneNameLookup& zoneName);
// The breakpoints, else up to three zone names, else the states of the zones, else the
// message's location, else its product.
QString noaaSegmentLabel(const NoaaSegment& segment, const NoaaTsunamiMessage& message,
                         const ZoneNameLookup& zoneName);
// The instant in UTC as "2024-01-05 07:03": the year plain, then two-digit month, day, hour and
// minute.
QString formatNoaaUtc(const QDateTime& instant);

}  // namespace varnek::noaa_tsunami_alerts
