#include "services/products/jshis/jshis_ground_service.h"

#include <cmath>

namespace varnek {

namespace {

constexpr double kMeshLatitudeStep = 0.00225;
constexpr double kMeshLongitudeStep = 0.00278;

// Formatted from the double: a far position must not overflow an integer type. Adding 0
// turns a rounded -0 into 0.
QString meshIndexText(double value, double step) {
    return QString::number(std::round(value / step) + 0.0, 'f', 0);
}

}  // namespace

QString JshisGroundService::keyFor(double latitude, double longitude) {
    return meshIndexText(latitude, kMeshLatitudeStep) + QLatin1Char('_') +
           meshIndexText(longitude, kMeshLongitudeStep);
}

bool JshisGroundService::inJapan(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= 20 &&
           latitude <= 47 && longitude >= 122 && longitude <= 154;
}

}  // namespace varnek
