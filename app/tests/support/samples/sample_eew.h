#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "models/earthquake_event.h"

namespace varnek::testing {

// An early warning of JMA to start a test, a benchmark or a sample view from: the first
// 警報 report of an M 6.4 quake of class 5+, 10 km under 石川県能登地方. Each call changes
// one part and returns the builder, so a case states only what it is about.
class SampleEew {
public:
    // Times are ISO-8601 UTC, as the feeds give them.
    SampleEew(QString id, QString originTime, QString reportTime);

    SampleEew& at(QString hypoCenter, double latitude, double longitude, double depthKm);
    SampleEew& region(qint64 regionId);
    SampleEew& magnitude(double magnitude);
    // The strongest class expected, and the instrumental intensity it comes from when known.
    SampleEew& shindo(QString maxShindo, std::optional<double> estimatedIntensity = std::nullopt);
    SampleEew& forecast();  // a 予報 instead of a 警報
    SampleEew& report(qint64 number);
    SampleEew& source(QString source);
    SampleEew& warnRegions(qint64 count);

    // Implicit, so that a list of samples reads as the list of events it stands for.
    operator EarthquakeEvent() const { return m_event; }

private:
    EarthquakeEvent m_event;
};

}  // namespace varnek::testing
