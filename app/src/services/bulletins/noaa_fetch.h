#pragma once

#include <QList>
#include <QtGlobal>

#include "models/noaa_tsunami_message.h"

namespace varnek {

// The NOAA messages of one fetch and the feed's time of the list.
struct NoaaFetch {
    qint64 at = 0;  // ms since the epoch
    QList<NoaaTsunamiMessage> messages{};
};

}  // namespace varnek
