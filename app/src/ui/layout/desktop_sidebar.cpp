/*
 * Chooses which single panel fills the sidebar and either updates it in place or swaps it for
 * another. showFor decides in order of priority, and replace does the swap. m_content must name
 * the real type of m_panel, because showFor casts the pointer on the strength of it.
 */
#include "ui/layout/desktop_sidebar.h"

#include <QVBoxLayout>

#include "ui/eew/eew_panel.h"
#include "ui/events/event_panel.h"
#include "ui/layout/desktop_pages.h"
#include "ui/moment_tensor/moment_tensor_pages.h"

namespace varnek {

DesktopSidebar::DesktopSidebar(Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void DesktopSidebar::showFor(int page, const QList<EarthquakeEvent>& active,
                             const QList<EarthquakeEvent>& events, int width) {
    setFixedWidth(width);
    // Stores the new width and compares the old one in a single step. m_width starts at 0, so the
    // first positive width counts as a resize.
    const bool resized = std::exchange(m_width, width) != width;
    if (page == desktop_pages::kMomentTensor) {
        const std::optional<MomentTensorViewInputs> inputs = m_actions.momentTensors();
        // Without inputs the previous panel stays in place.
        if (m_content != Content::momentTensor && inputs) {
            replace(Content::momentTensor,
                    new MomentTensorPanel(*inputs, desktop_pages::kWideSidebar, this));
        }
        return;
    }
    if (!active.isEmpty()) {
        if (m_content != Content::earlyWarning) {
            m_active = active;
            replace(Content::earlyWarning, new EewPanel(active, width, m_clock, this));
        } else if (resized || m_active != active) {
            // Handing the same list again would restart the panel's rotation.
            m_active = active;
            static_cast<EewPanel*>(m_panel)->setInputs(active, width);
        }
        return;
    }
    m_active.clear();
    // The list panel is given its width on construction, so a resize builds a new one.
    if (m_content != Content::earthquakes || resized) {
        replace(Content::earthquakes,
                new EventPanel(m_actions.pick, m_actions.collapse, width, this));
    }
    static_cast<EventPanel*>(m_panel)->setEvents(events);
}

void DesktopSidebar::replace(Content content, QWidget* panel) {
    // On the first call m_panel is null and the delete does nothing.
    delete m_panel;
    m_panel = panel;
    m_content = content;
    layout()->addWidget(panel);
}

}  // namespace varnek
