#pragma once

#include <QList>
#include <QObject>

#include <optional>

#include "models/station.h"
#include "services/hypo/hypo_estimate.h"
#include "services/hypo/hypo_trigger.h"

namespace varnek {

// The local hypocentre estimation: it picks onsets in the station readings it is fed once a
// second and publishes its estimate whenever the estimate changes.
class HypoService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // One estimation step over the current readings.
    virtual void ingest(const QList<Station>& stations) = 0;
    // Drops every event and pick without publishing anything.
    virtual void reset() = 0;
    // The confirmed shake-box triggers; empty when there are none.
    virtual QList<HypoTrigger> shakeTriggers() const = 0;
    // The stations whose onsets the picker currently follows.
    virtual int trackedStationCount() const = 0;
    // Final: no estimate is published afterwards.
    virtual void dispose() = 0;

Q_SIGNALS:
    // A new estimate, or none when the estimate was cleared.
    void estimates(const std::optional<varnek::HypoEstimate>& estimate);
};

}  // namespace varnek
