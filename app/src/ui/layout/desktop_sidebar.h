#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/earthquake_event.h"

namespace varnek {

class Clock;
class EewPanel;
class EventPanel;
struct MomentTensorViewInputs;

// The right-hand column of the desktop window: the moment-tensor panel on its page, else the
// early-warning panel while a warning is active, else the earthquake list. The panel shown is
// kept while its kind stays and only handed newer inputs, so a rotation or a scrolled list
// survives every update.
class DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    enum class Content { none, momentTensor, earlyWarning, earthquakes };

    struct Actions {
        std::function<void()> collapse;
        std::function<void(const EarthquakeEvent&)> pick;
        // None once the home screen has no moment-tensor service.
        std::function<std::optional<MomentTensorViewInputs>()> momentTensors;
    };

    DesktopSidebar(Clock& clock, Actions actions, QWidget* parent = nullptr);

    // The page laid out, the active warnings and the events, and the sidebar's width.
    void showFor(int page, const QList<EarthquakeEvent>& active,
                 const QList<EarthquakeEvent>& events, int width);

    Content content() const { return m_content; }
    QWidget* panel() const { return m_panel; }

private:
    void replace(Content content, QWidget* panel);

    Clock& m_clock;
    Actions m_actions;
    Content m_content = Content::none;
    QWidget* m_panel = nullptr;
    QList<EarthquakeEvent> m_active;
    int m_width = 0;
};

}  // namespace varnek
