#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "models/earthquake_event.h"
#include "models/tsunami_alert.h"

class QStackedLayout;

namespace varnek {

class EventPanel;
class ProviderScope;
class TsunamiPanel;

// The main area of the desktop window: the page of the current index. Each page is made the
// first time it is shown and then kept, so switching back finds it as it was left; only the
// live video page is made each time it is entered and destroyed when it is left, so that no
// stream or wake lock outlives it.
class DesktopMainArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEarthquakePageMaxWidth = 880;
    static constexpr int kTsunamiPageMaxWidth = 1100;

    struct Pages {
        std::function<QWidget*(QWidget* parent)> map;
        std::function<QWidget*(QWidget* parent)> menu;
        // The earthquake page's pick.
        std::function<void(const EarthquakeEvent&)> pickEvent;
        // The tsunami page's rows, read again whenever a tsunami list changes.
        std::function<QList<TsunamiAlert>()> tsunamiRows;
    };

    DesktopMainArea(ProviderScope& scope, Pages pages, QWidget* parent = nullptr);

    void showPage(int page, const QList<EarthquakeEvent>& events);
    QWidget* current() const;
    // Made on first use; null until then.
    QWidget* mapPage() const { return m_map; }
    EventPanel* earthquakePage() const { return m_earthquakes; }
    TsunamiPanel* tsunamiPage() const { return m_tsunami; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* pageWidget(int page);
    QWidget* add(QWidget* page);

    ProviderScope& m_scope;
    Pages m_pages;
    QStackedLayout* m_stack;
    QWidget* m_map = nullptr;
    QWidget* m_menu = nullptr;
    QWidget* m_live = nullptr;
    EventPanel* m_earthquakes = nullptr;
    QWidget* m_earthquakesFrame = nullptr;
    TsunamiPanel* m_tsunami = nullptr;
    QWidget* m_tsunamiFrame = nullptr;
};

// child centred horizontally in a new frame, at most maxWidth wide.
QWidget* centredPage(QWidget* child, int maxWidth, QWidget* parent);

}  // namespace varnek
