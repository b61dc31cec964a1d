#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "services/products/jshis/ground_info.h"

namespace varnek {

// J-SHIS ground amplification of positions in Japan, read through the makers' feed.
class JshisGroundService {
public:
    virtual ~JshisGroundService() = default;

    // The ground values of the position's mesh. Never fails for a finite position: a lookup
    // that gives no data answers a negative entry. A position that is not finite fails.
    virtual QCoro::Task<GroundInfo> fetch(double latitude, double longitude) = 0;
    // Ends the service and disposes its feed.
    virtual void dispose() = 0;

    // The J-SHIS mesh of a position, as "<lat / 0.00225>_<lon / 0.00278>", each rounded to
    // the nearest integer, halves away from zero.
    static QString keyFor(double latitude, double longitude);
    // Whether the position lies in the box J-SHIS covers, bounds included.
    static bool inJapan(double latitude, double longitude);
};

}  // namespace varnek
