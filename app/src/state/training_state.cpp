/*
 * Makes changed copies of the drill state and builds the tsunami alerts used in drills, both
 * marked as drills.
 */
#include "state/training_state.h"

namespace varnek {

// An unset field keeps the current value, while a set one wins even if it is empty or zero:
// passing an empty scenarioName clears the name, leaving it out keeps it.
TrainingState TrainingState::copyWith(const Changes& changes) const {
    TrainingState next = *this;
    next.cancelled = changes.cancelled.value_or(cancelled);
    next.depth = changes.depth.value_or(depth);
    next.latitude = changes.latitude.value_or(latitude);
    next.longitude = changes.longitude.value_or(longitude);
    next.loopSeconds = changes.loopSeconds.value_or(loopSeconds);
    next.magnitude = changes.magnitude.value_or(magnitude);
    next.reportNum = changes.reportNum.value_or(reportNum);
    next.scenarioElapsedS = changes.scenarioElapsedS.value_or(scenarioElapsedS);
    next.scenarioName = changes.scenarioName.value_or(scenarioName);
    next.scenarioTotal = changes.scenarioTotal.value_or(scenarioTotal);
    next.tsunamiAlerts = changes.tsunamiAlerts.value_or(tsunamiAlerts);
    return next;
}

namespace training {

TsunamiAlert tsunamiDrillAlert(const QStringList& regions, const QString& issueTime) {
    TsunamiAlert alert;
    alert.eventId = QStringLiteral("TEST_TSUNAMI");
    alert.headline = QStringLiteral("演练：橙色海啸警报");
    alert.regions = regions;
    alert.issueTime = issueTime;
    alert.source = QStringLiteral("演练");
    alert.level = QStringLiteral("橙色");
    alert.drill = true;
    return alert;
}

// Keeps the sample's remaining fields, such as its regions and level, and overrides what would
// make it pass for the original bulletin. A cancelled sample becomes an active alert, and its
// reportedAt is removed.
TsunamiAlert jmaXmlTsunamiDrillAlert(const TsunamiAlert& sample, const QString& issueTime) {
    TsunamiAlert alert = sample;
    alert.eventId = QStringLiteral("TEST_JMAXML_TSUNAMI");
    alert.headline = QStringLiteral("演练：") + sample.headline;
    alert.issueTime = issueTime;
    alert.cancelled = false;
    alert.source = sample.source.isEmpty() ? QStringLiteral("JMA XML") : sample.source;
    alert.drill = true;
    alert.reportedAt.reset();
    return alert;
}

}  // namespace training
}  // namespace varnek
