#include "io/finite_number.h"

#include <cmath>

namespace varnek {

std::optional<double> finiteNumber(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace varnek
