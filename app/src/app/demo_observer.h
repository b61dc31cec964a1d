#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace varnek {

class ProviderScope;
struct EarthquakeSnapshot;
struct HypoEstimate;
struct PluginCatalog;
struct PluginSnapshot;

// In a demo run, tells the console what reaches the screen: one line per new early-warning
// report, one per new report of the program's own hypocentre estimate, and one whenever the
// earthquake list takes in earthquakes not listed before, with its size and the first of
// them, so that a run without a window shows that the alert path works end to end. For the
// plugins: one line whenever an installed plugin is switched or changes health, or goes, and one
// whenever what the enabled plugins publish comes to other counts or figures.
class DemoObserver : public QObject {
    Q_OBJECT
public:
    using LineSink = std::function<void(const QString&)>;

    // writeLine: where the lines go; standard output when none is given.
    explicit DemoObserver(ProviderScope& scope, LineSink writeLine = {}, QObject* parent = nullptr);

private:
    void noteWarnings(const EarthquakeSnapshot& snapshot);
    void noteList(const EarthquakeSnapshot& snapshot);
    void noteEstimate(const HypoEstimate& estimate);
    void notePlugins(const PluginCatalog& catalog);
    void notePluginData(const PluginSnapshot& snapshot);

    LineSink m_writeLine;
    QSet<QString> m_reports;           // "<id>_<reportNum>" of the early warnings seen
    QSet<QString> m_events;            // ids of the listed earthquakes seen
    QSet<QString> m_estimates;         // "<id>_<reportNum>" of the own estimates seen
    QMap<QString, QString> m_plugins;  // id -> "on|off <health>" last written
    QString m_pluginData;              // the plugin data line last written
};

}  // namespace varnek
