/*
 * Creates the pages of the desktop window's main area on demand and switches a stacked layout
 * between them. showPage asks pageWidget for the widget of an index; pageWidget builds it if its
 * member is still null, hands it to the stack through add and remembers it. The earthquake and
 * tsunami pages each need two pointers: the panel that receives data and the centring frame that
 * the stack shows.
 */
#include "ui/layout/desktop_main_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>

#include <limits>
#include <utility>

#include "state/sources/bulletin_providers.h"
#include "state/sources/tsunami_alerts_provider.h"
#include "theme/app_theme.h"
#include "ui/events/event_panel.h"
#include "ui/layout/desktop_pages.h"
#include "ui/live/nhk_live_page.h"
#include "ui/tsunami/tsunami_panel.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

QWidget* centredPage(QWidget* child, int maxWidth, QWidget* parent) {
    auto* frame = new QWidget(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    child->setParent(frame);
    child->setMaximumWidth(maxWidth);
    // The child takes the whole width until it reaches maxWidth, and only the rest goes to the two
    // stretches: with a maximum of 880, a frame 1200 wide leaves 160 on each side.
    row->addStretch(0);
    row->addWidget(child, 1);
    row->addStretch(0);
    return frame;
}

DesktopMainArea::DesktopMainArea(ProviderScope& scope, Pages pages, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_pages(std::move(pages)),
      m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("mainArea"));
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void DesktopMainArea::showPage(int page, const QList<EarthquakeEvent>& events) {
    m_stack->setCurrentWidget(pageWidget(page));
    // The new page is already current here, so deleting the video page cannot make the stack pick
    // a substitute. Nulling the member makes pageWidget build a fresh one on the next visit.
    if (page != desktop_pages::kLiveVideo && m_live != nullptr) {
        // Left: its stream, relay and wake lock end with it.
        delete std::exchange(m_live, nullptr);
    }
    // pageWidget has created m_earthquakes by now. The list is handed over only while this page is
    // the one shown.
    if (page == desktop_pages::kEarthquakes) {
        m_earthquakes->setEvents(events);
    }
}

// Beside a centred page the window's ground shows.
void DesktopMainArea::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), viewTheme(*this)->pageBackground);
}

QWidget* DesktopMainArea::current() const {
    return m_stack->currentWidget();
}

QWidget* DesktopMainArea::add(QWidget* page) {
    m_stack->addWidget(page);
    return page;
}

QWidget* DesktopMainArea::pageWidget(int page) {
    switch (page) {
        case desktop_pages::kEarthquakes:
            if (m_earthquakes == nullptr) {
                m_earthquakes =
                    new EventPanel(m_pages.pickEvent, {}, std::numeric_limits<double>::infinity());
                m_earthquakes->setObjectName(QStringLiteral("earthquakePage"));
                m_earthquakesFrame = add(centredPage(m_earthquakes, kEarthquakePageMaxWidth, this));
            }
            return m_earthquakesFrame;
        case desktop_pages::kTsunami:
            if (m_tsunami == nullptr) {
                m_tsunami = new TsunamiPanel(m_pages.tsunamiRows());
                m_tsunami->setObjectName(QStringLiteral("tsunamiPage"));
                m_tsunamiFrame = add(centredPage(m_tsunami, kTsunamiPageMaxWidth, this));
                // The new value is ignored and the rows are read again through the callback, so
                // one handler serves both providers.
                const auto refresh = [this](const auto&) {
                    m_tsunami->setAlerts(m_pages.tsunamiRows());
                };
                m_scope.listen(tsunamiAlertsProvider, m_tsunami, refresh);
                m_scope.listen(noaaTsunamiProvider, m_tsunami, refresh);
            }
            return m_tsunamiFrame;
        case desktop_pages::kLiveVideo:
            if (m_live == nullptr) {
                m_live = add(new NhkLivePage(m_scope, makeScreenWakeLock(), this));
            }
            return m_live;
        case desktop_pages::kMenu:
            if (m_menu == nullptr) {
                m_menu = add(m_pages.menu(this));
            }
            return m_menu;
        // Indexes without a widget of their own, such as kMomentTensor, show the map too.
        default:
            if (m_map == nullptr) {
                m_map = add(m_pages.map(this));
            }
            return m_map;
    }
}

}  // namespace varnek
