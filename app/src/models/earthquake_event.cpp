/*
 * Completes earthquake reports on a copy and answers yes-or-no questions about single reports and
 * lists of them. Warning status comes from the report's kind text or, failing that, from its
 * maximum class, while the list functions go by the isEew and cancelled flags. The functions leave
 * their inputs unchanged.
 */
#include "models/earthquake_event.h"

#include <algorithm>

#include "seismology/jma_intensity.h"

namespace varnek {
namespace {

constexpr double kWarningIntensity = 4.5;  // class "5-"

}  // namespace

EarthquakeEvent EarthquakeEvent::copyWith(const Changes& changes) const {
    EarthquakeEvent copy = *this;
    copy.hypoCenter = changes.hypoCenter.value_or(hypoCenter);
    // value_or would need a number to fall back on. Choosing between the two optionals lets the
    // copy stay without an intensity when neither side has one.
    copy.maxEstimatedIntensity =
        changes.maxEstimatedIntensity ? changes.maxEstimatedIntensity : maxEstimatedIntensity;
    copy.maxShindo = changes.maxShindo.value_or(maxShindo);
    copy.warnRegionCount = changes.warnRegionCount.value_or(warnRegionCount);
    copy.isEew = changes.isEew.value_or(isEew);
    copy.regionId = changes.regionId.value_or(regionId);
    copy.sourceHypoCenter = changes.sourceHypoCenter.value_or(sourceHypoCenter);
    return copy;
}

bool EarthquakeEvent::isWarningEew() const {
    if (kind.contains(u"警報") || kind.contains(u"警报")) {
        return true;
    }
    // A class text without a value counts as -1.0, which lies below 4.5, so it does not make a
    // warning.
    return jma_intensity::shindoToValue(maxShindo).value_or(-1.0) >= kWarningIntensity;
}

bool EarthquakeEvent::isPlum() const {
    return condition.value_or(QString()).contains(u"仮定");
}

namespace models {

bool isActiveEewEvent(const EarthquakeEvent& event) {
    return event.isEew && !event.cancelled;
}

bool hasActiveEewEvent(const QList<EarthquakeEvent>& events) {
    return std::any_of(events.begin(), events.end(), isActiveEewEvent);
}

QList<EarthquakeEvent> displayedActiveEvents(const QList<EarthquakeEvent>& active,
                                             bool showQuakeInfoInEewView) {
    if (showQuakeInfoInEewView) {
        return active;
    }
    QList<EarthquakeEvent> eews;
    // Tests isEew alone, so a cancelled early warning stays in this list although isActiveEewEvent
    // rejects it.
    std::copy_if(active.begin(), active.end(), std::back_inserter(eews),
                 [](const EarthquakeEvent& event) { return event.isEew; });
    return eews;
}

}  // namespace models
}  // namespace varnek
