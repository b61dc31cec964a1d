#pragma once

#include <QWidget>

class QListWidget;

namespace varnek {

class ProviderScope;
struct EarthquakeSnapshot;

// The home screen's plain text view of the live picture: the active early warnings above,
// the merged earthquake list below, both as the earthquake provider publishes them.
class HomeEventLists : public QWidget {
    Q_OBJECT
public:
    explicit HomeEventLists(ProviderScope& scope, QWidget* parent = nullptr);

    QListWidget* activeWarnings() const { return m_warnings; }
    QListWidget* events() const { return m_events; }

private:
    void showSnapshot(const EarthquakeSnapshot& snapshot);

    QListWidget* m_warnings;
    QListWidget* m_events;
};

}  // namespace varnek
