/*
 * Fills one earthquake event with a complete, plausible warning and lets chained calls overwrite
 * parts of it. The calls change the builder itself, and converting it copies the event, so a
 * builder can go on being changed after a sample is taken.
 */
#include "support/samples/sample_eew.h"

#include <utility>

namespace varnek::testing {

// Region id, estimated intensity and warned region count are not set here and keep the event's own
// defaults until their setters run.
SampleEew::SampleEew(QString id, QString originTime, QString reportTime) {
    m_event.id = std::move(id);
    m_event.originTime = std::move(originTime);
    m_event.reportTime = std::move(reportTime);
    m_event.hypoCenter = QStringLiteral("石川県能登地方");
    m_event.latitude = 37.5;
    m_event.longitude = 137.2;
    m_event.depthKm = 10.0;
    m_event.magnitude = 6.4;
    m_event.maxShindo = QStringLiteral("5+");
    m_event.source = QStringLiteral("JMA");
    m_event.reportNum = 1;
    m_event.kind = QStringLiteral("警報");
    m_event.isEew = true;
}

// Moves only the hypocentre; a region id set earlier stays as it was.
SampleEew& SampleEew::at(QString hypoCenter, double latitude, double longitude, double depthKm) {
    m_event.hypoCenter = std::move(hypoCenter);
    m_event.latitude = latitude;
    m_event.longitude = longitude;
    m_event.depthKm = depthKm;
    return *this;
}

SampleEew& SampleEew::region(qint64 regionId) {
    m_event.regionId = regionId;
    return *this;
}

SampleEew& SampleEew::magnitude(double magnitude) {
    m_event.magnitude = magnitude;
    return *this;
}

// The intensity is written on each call, so leaving it out clears one given before.
SampleEew& SampleEew::shindo(QString maxShindo, std::optional<double> estimatedIntensity) {
    m_event.maxShindo = std::move(maxShindo);
    m_event.maxEstimatedIntensity = estimatedIntensity;
    return *this;
}

SampleEew& SampleEew::forecast() {
    m_event.kind = QStringLiteral("予報");
    return *this;
}

SampleEew& SampleEew::report(qint64 number) {
    m_event.reportNum = number;
    return *this;
}

SampleEew& SampleEew::source(QString source) {
    m_event.source = std::move(source);
    return *this;
}

SampleEew& SampleEew::warnRegions(qint64 count) {
    m_event.warnRegionCount = count;
    return *this;
}

}  // namespace varnek::testing
