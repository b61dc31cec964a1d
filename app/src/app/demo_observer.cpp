/*
 * Writes console lines about warnings, estimates, earthquakes and plugins as their providers
 * change. The constructor subscribes to four providers, and each callback passes its snapshot to a
 * note method. Those methods compare it with what was seen or written before and write only what
 * is new. Warnings, estimates and earthquakes are remembered in sets that keep growing, while for
 * plugins only the last state is kept.
 */
#include "app/demo_observer.h"

#include <QStringList>

#include <array>
#include <cstdio>

#include "state/plugin_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"

namespace varnek {

namespace {

void writeToStandardOutput(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed line by line, because standard output going to a pipe or file is otherwise buffered
    // and the lines would show up late.
    std::fflush(stdout);
}

QString magnitudeText(double magnitude) {
    return QLatin1Char('M') + QString::number(magnitude, 'f', 1);
}

QString healthName(PluginHealth health) {
    // Indexed by the numeric value of PluginHealth, so the names must stay in the order of its
    // enumerators. A value past the end makes at() throw std::out_of_range.
    static constexpr std::array<QStringView, 5> kNames{u"disabled", u"starting", u"ok", u"error",
                                                       u"idle"};
    return kNames.at(static_cast<size_t>(health)).toString();
}

}  // namespace

DemoObserver::DemoObserver(ProviderScope& scope, LineSink writeLine, QObject* parent)
    : QObject(parent),
      m_writeLine(writeLine ? std::move(writeLine) : LineSink(&writeToStandardOutput)) {
    // One earthquake snapshot feeds both methods, so the lines for its warnings come before the
    // line for its list.
    scope.listen(earthquakeProvider, this,
                 [this](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                     noteWarnings(*snapshot);
                     noteList(*snapshot);
                 });
    scope.listen(hypoProvider, this,
                 [this](const std::shared_ptr<const std::optional<HypoEstimate>>& estimate) {
                     // An empty optional means there is no estimate at present; nothing is written
                     // and the reports already seen stay remembered.
                     if (estimate->has_value()) {
                         noteEstimate(**estimate);
                     }
                 });
    scope.listen(
        pluginCatalogProvider, this,
        [this](const std::shared_ptr<const PluginCatalog>& catalog) { notePlugins(*catalog); });
    scope.listen(pluginSnapshotProvider, this,
                 [this](const std::shared_ptr<const PluginSnapshot>& snapshot) {
                     notePluginData(*snapshot);
                 });
}

void DemoObserver::noteWarnings(const EarthquakeSnapshot& snapshot) {
    for (const EarthquakeEvent& eew : snapshot.activeEews) {
        // The report number is part of the key, so each update of a warning gets its own line: id
        // "A" with reports 1 and 2 gives "A_1" and "A_2". The same report in a later snapshot is
        // skipped.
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
    // An estimate can come without a magnitude, which is then shown as "M-".
    const QString magnitude =
        estimate.magnitude ? magnitudeText(*estimate.magnitude) : QStringLiteral("M-");
    m_writeLine(QStringLiteral("demo: hypo %1 #%2 %3 %4,%5 %6km")
                    .arg(estimate.id, QString::number(estimate.reportNum), magnitude,
                         QString::number(estimate.lat, 'f', 3),
                         QString::number(estimate.lon, 'f', 3),
                         QString::number(estimate.depthKm, 'f', 0)));
}

void DemoObserver::noteList(const EarthquakeSnapshot& snapshot) {
    // The pointers refer to elements of snapshot.events and are used only within this call, while
    // the snapshot is alive.
    QList<const EarthquakeEvent*> taken;
    for (const EarthquakeEvent& event : snapshot.events) {
        if (!m_events.contains(event.id)) {
            // Inserting during the loop also makes an id that occurs twice in one snapshot count
            // once.
            m_events.insert(event.id);
            taken.append(&event);
        }
    }
    if (taken.isEmpty()) {
        return;
    }
    const EarthquakeEvent& first = *taken.front();
    // Only the first new earthquake is named. With three new ones the line ends in " and 2 more";
    // with one, this part is empty. It brings its own leading space, which is why %4 and %5 touch
    // in the format.
    const QString more =
        taken.size() > 1 ? QStringLiteral(" and %1 more").arg(taken.size() - 1) : QString();
    m_writeLine(QStringLiteral("demo: earthquake list holds %1 events; new: %2 %3 %4%5")
                    .arg(QString::number(snapshot.events.size()), first.id,
                         magnitudeText(first.magnitude), first.hypoCenter, more));
}

void DemoObserver::notePlugins(const PluginCatalog& catalog) {
    QMap<QString, QString> now;
    for (const InstalledPlugin& plugin : catalog.plugins) {
        const QString& id = plugin.manifest.id;
        const PluginState state = catalog.stateOf(id);
        const QString shown = (state.enabled ? QStringLiteral("on ") : QStringLiteral("off ")) +
                              healthName(state.health);
        // For an unknown id value() gives an empty string, which never equals a text starting with
        // "on " or "off ", so a newly installed plugin gets a line as well.
        if (m_plugins.value(id) != shown) {
            m_writeLine(QStringLiteral("demo: plugin %1 %2").arg(id, shown));
        }
        now.insert(id, shown);
    }
    // Needs the previous map, so it must run before the map is replaced below. Replacing it also
    // forgets removed plugins, and one that comes back is announced again.
    for (auto gone = m_plugins.cbegin(); gone != m_plugins.cend(); ++gone) {
        if (!now.contains(gone.key())) {
            m_writeLine(QStringLiteral("demo: plugin %1 removed").arg(gone.key()));
        }
    }
    m_plugins = std::move(now);
}

void DemoObserver::notePluginData(const PluginSnapshot& snapshot) {
    QStringList metrics;
    for (const SourcedItem<PluginMetricData>& metric : snapshot.metrics) {
        metrics.append(metric.item.label + u'=' + QString::number(metric.item.value) +
                       metric.item.unit);
    }
    const QString line =
        QStringLiteral(
            "demo: plugin data %1 events, %2 stations, %3 overlays, %4 cards, metrics: %5")
            .arg(QString::number(snapshot.events.size()), QString::number(snapshot.stations.size()),
                 QString::number(snapshot.overlays.size()), QString::number(snapshot.cards.size()),
                 metrics.isEmpty() ? QStringLiteral("none") : metrics.join(QStringLiteral(", ")));
    // The finished text is compared, so a change that alters no count and no metric writes
    // nothing, while metrics arriving in another order do. The stored line starts empty, so the
    // first snapshot is written even with all counts at zero.
    if (line != m_pluginData) {
        m_pluginData = line;
        m_writeLine(line);
    }
}

}  // namespace varnek
