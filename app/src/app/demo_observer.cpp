#include "app/demo_observer.h"

#include <cstdio>

#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"

namespace varnek {

namespace {

void writeToStandardOutput(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString magnitudeText(double magnitude) {
    return QLatin1Char('M') + QString::number(magnitude, 'f', 1);
}

}  // namespace

DemoObserver::DemoObserver(ProviderScope& scope, LineSink writeLine, QObject* parent)
    : QObject(parent),
      m_writeLine(writeLine ? std::move(writeLine) : LineSink(&writeToStandardOutput)) {
    scope.listen(earthquakeProvider, this,
                 [this](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                     noteWarnings(*snapshot);
                     noteList(*snapshot);
                 });
    scope.listen(hypoProvider, this,
                 [this](const std::shared_ptr<const std::optional<HypoEstimate>>& estimate) {
                     if (estimate->has_value()) {
                         noteEstimate(**estimate);
                     }
                 });
}

void DemoObserver::noteWarnings(const EarthquakeSnapshot& snapshot) {
    for (const EarthquakeEvent& eew : snapshot.activeEews) {
        const QString key = eew.id + QLatin1Char('_') + QString::number(eew.reportNum);
        if (!m_reports.contains(key)) {
            m_reports.insert(key);
            m_writeLine(QStringLiteral("demo: EEW %1 #%2 %3 %4 %5")
                            .arg(eew.id, QString::number(eew.reportNum),
                                 magnitudeText(eew.magnitude), eew.hypoCenter, eew.maxShindo));
        }
    }
}

void DemoObserver::noteEstimate(const HypoEstimate& estimate) {
    const QString key = estimate.id + QLatin1Char('_') + QString::number(estimate.reportNum);
    if (m_estimates.contains(key)) {
        return;
    }
    m_estimates.insert(key);
    const QString magnitude =
        estimate.magnitude ? magnitudeText(*estimate.magnitude) : QStringLiteral("M-");
    m_writeLine(QStringLiteral("demo: hypo %1 #%2 %3 %4,%5 %6km")
                    .arg(estimate.id, QString::number(estimate.reportNum), magnitude,
                         QString::number(estimate.lat, 'f', 3),
                         QString::number(estimate.lon, 'f', 3),
                         QString::number(estimate.depthKm, 'f', 0)));
}

void DemoObserver::noteList(const EarthquakeSnapshot& snapshot) {
    QList<const EarthquakeEvent*> taken;
    for (const EarthquakeEvent& event : snapshot.events) {
        if (!m_events.contains(event.id)) {
            m_events.insert(event.id);
            taken.append(&event);
        }
    }
    if (taken.isEmpty()) {
        return;
    }
    const EarthquakeEvent& first = *taken.front();
    const QString more =
        taken.size() > 1 ? QStringLiteral(" and %1 more").arg(taken.size() - 1) : QString();
    m_writeLine(QStringLiteral("demo: earthquake list holds %1 events; new: %2 %3 %4%5")
                    .arg(QString::number(snapshot.events.size()), first.id,
                         magnitudeText(first.magnitude), first.hypoCenter, more));
}

}  // namespace varnek
