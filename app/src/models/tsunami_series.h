#pragma once

#include <QList>

#include "models/tsunami_alert.h"

namespace varnek::tsunami_series {

// The current report of every event and report kind ("warning" or
// "observation") in a stream of bulletins, in the order each series first
// appeared. An event whose newest report is a cancellation keeps only its
// cancellations; bulletins without an event id each stand alone.
QList<TsunamiAlert> latestTsunamiReports(const QList<TsunamiAlert>& alerts);

}  // namespace varnek::tsunami_series
