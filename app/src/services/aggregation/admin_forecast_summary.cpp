/*
 * Keeps the strongest class per region name, so a region forecast once for each of its polygons
 * ends with its highest.
 */
#include "services/aggregation/admin_forecast_summary.h"

#include "seismology/jma_intensity.h"

namespace varnek::admin_forecast_classes {

void raise(InsertionOrderedMap<QString>& classes, const QString& name, const QString& classText) {
    const double value = jma_intensity::shindoToValue(classText).value_or(0.0);
    const auto held = classes.values.constFind(name);
    const double heldValue =
        held == classes.values.constEnd() ? 0.0 : jma_intensity::shindoToValue(*held).value_or(0.0);
    // Equal classes keep the text already held, and class 0 is not stored.
    if (value > heldValue) {
        classes.insert(name, classText);
    }
}

}  // namespace varnek::admin_forecast_classes
