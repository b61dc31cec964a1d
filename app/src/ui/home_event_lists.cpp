/*
 * Shows the earthquake snapshot as two lists of text lines, active warnings above and events
 * below. The constructor fills them from the current snapshot and then listens for new ones; both
 * ways go through showSnapshot, which rebuilds the lists with one line function each.
 */
#include "ui/home_event_lists.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "state/sources/earthquake_provider.h"

namespace varnek {

namespace {

// One decimal is kept for whole numbers too, so 6 reads M6.0.
QString magnitudeText(double magnitude) {
    return QLatin1Char('M') + QString::number(magnitude, 'f', 1);
}

QString warningLine(const EarthquakeEvent& eew) {
    // All values go into one arg call, so a percent sign inside a place name is not taken for a
    // further placeholder.
    QString line = QStringLiteral("%1  #%2  %3  %4  %5  %6")
                       .arg(eew.kind, QString::number(eew.reportNum), eew.hypoCenter,
                            magnitudeText(eew.magnitude), eew.shindoDisplay().text, eew.source);
    if (eew.cancelled) {
        line += QStringLiteral("  ✕");
    }
    return line;
}

QString eventLine(const EarthquakeEvent& event) {
    return QStringLiteral("%1  %2  %3  %4  %5")
        .arg(event.originTime, event.hypoCenter, magnitudeText(event.magnitude),
             event.shindoDisplay().text, event.source);
}

// The list is rebuilt from nothing each time, so item pointers and the selection do not survive a
// new snapshot.
void fill(QListWidget& list, const QList<EarthquakeEvent>& events,
          QString (*line)(const EarthquakeEvent&)) {
    list.clear();
    for (const EarthquakeEvent& event : events) {
        list.addItem(line(event));
    }
}

}  // namespace

HomeEventLists::HomeEventLists(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_warnings(new QListWidget(this)), m_events(new QListWidget(this)) {
    setObjectName(QStringLiteral("homeEventLists"));
    m_warnings->setObjectName(QStringLiteral("activeWarnings"));
    m_events->setObjectName(QStringLiteral("events"));
    auto* layout = new QVBoxLayout(this);
    // The stretch factors share the height one to three between warnings and events.
    layout->addWidget(m_warnings, 1);
    layout->addWidget(m_events, 3);
    showSnapshot(*scope.watch(earthquakeProvider));
    scope.listen(earthquakeProvider, this,
                 [this](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                     showSnapshot(*snapshot);
                 });
}

void HomeEventLists::showSnapshot(const EarthquakeSnapshot& snapshot) {
    fill(*m_warnings, snapshot.activeEews, &warningLine);
    fill(*m_events, snapshot.events, &eventLine);
}

}  // namespace varnek
