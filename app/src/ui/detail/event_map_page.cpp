/*
 * Puts a full-size map under a card, a bottom overlay and a column of buttons, and places them by
 * hand without a QLayout. The constructor builds scene and controller first, then the map widget
 * on them, then the basemap on all three. Derived pages supply the overlays through setOverlays
 * and react through onMapReady and layOutBetween. Both setOverlays and a resize end in layOut,
 * which works out the whole arrangement afresh.
 */
#include "ui/detail/event_map_page.h"

#include <QRect>
#include <QResizeEvent>

#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/basemap/upstream_basemap.h"
#include "state/clock_provider.h"
#include "theme/app_theme.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/layout/page_stack.h"
#include "ui/widgets/layout_items.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kOverlaySide = 12;
constexpr int kOverlayBottom = 16;
constexpr int kOverlayGap = 8;
constexpr int kButtonsRight = 14;
constexpr int kButtonsGap = 10;

// Once unparented, the overlay no longer belongs to the page, so deleteLater is what frees it.
// Null stands for an empty slot and is skipped.
void retire(QWidget* overlay) {
    if (overlay != nullptr) {
        overlay->hide();
        overlay->setParent(nullptr);
        overlay->deleteLater();
    }
}

}  // namespace

EventMapPage::EventMapPage(ProviderScope& scope, const EventMapFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_fitInsets(frame.fitInsets),
      m_fitMaxZoom(frame.fitMaxZoom),
      m_buttonsBottom(frame.buttonsBottom),
      m_scene(std::make_unique<MapScene>()),
      m_controller(std::make_unique<MapController>(MapCamera(frame.centre, frame.startZoom, {}),
                                                   frame.minZoom, frame.maxZoom)) {
    m_scene->setBackground(frame.background);
    MapWidgetOptions options;
    options.gestures.doubleTapZoom = true;
    m_map = new MapWidget(*m_scene, *m_controller, m_clock, options, this);
    m_map->setObjectName(QStringLiteral("map"));
    m_basemap = std::make_unique<UpstreamBasemap>(scope, *m_scene, *m_controller, *m_map,
                                                  frame.maxZoom, frame.minZoom);
    connect(m_map, &MapWidget::ready, this, [this] { onMapReady(); });
}

EventMapPage::~EventMapPage() {
    // The basemap and the map widget use the scene and the controller: they go first.
    m_basemap.reset();
    // As a child widget the map would otherwise be deleted by QWidget's destructor, which runs
    // after the members, scene and controller among them, are gone.
    delete m_map;
}

bool EventMapPage::isMapReady() const {
    return m_map->isReady();
}

void EventMapPage::fitCamera(const LatLngBounds& box) {
    m_controller->fitBounds(box, MapFitOptions{m_fitInsets, 0.0, m_fitMaxZoom, false});
}

RoundButton* EventMapPage::addRoundButton(const QString& icon, const QString& label,
                                          const QString& name) {
    // The button gets its position at the next layOut, from a resize or setOverlays.
    auto* button = new RoundButton(icon, label, this);
    button->setObjectName(name);
    m_buttons.append(button);
    return button;
}

// Pass new widgets, not the ones on show: the old pair is retired first, so a widget handed in
// again would be deleted. The new ones must be children of this page, since layOut uses the page's
// coordinates and nothing here reparents them.
void EventMapPage::setOverlays(QWidget* card, QWidget* bottom) {
    retire(m_card);
    retire(m_bottom);
    m_card = card;
    m_bottom = bottom;
    // Placed before being shown, so an overlay does not appear at a stale position. The show is
    // needed because a child added to a visible parent stays hidden.
    layOut();
    for (QWidget* overlay : {m_card, m_bottom}) {
        if (overlay != nullptr) {
            overlay->show();
        }
    }
}

StatusBanner* EventMapPage::failureBanner(const QString& icon, const QString& message,
                                          const QString& retry) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    // The banner is a child of the page but has no place on it until it goes through setOverlays.
    return new StatusBanner(colors.errorContainer, colors.onErrorContainer, icon, message, retry,
                            this);
}

StatusBanner* EventMapPage::noticeBanner(const QString& message) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    return new StatusBanner(colors.surfaceContainerHigh, colors.onSurfaceVariant,
                            QStringLiteral("info"), message, std::nullopt, this);
}

void EventMapPage::leave() {
    if (PageStack* stack = PageStack::of(this)) {
        stack->pop();
    }
}

void EventMapPage::layOut() {
    m_map->setGeometry(rect());
    // A page 400 wide leaves 400 - 24 = 376 for the overlays; the qMax keeps a very narrow page
    // from giving a negative width.
    const int width = qMax(0, this->width() - 2 * kOverlaySide);
    int top = kOverlaySide;
    if (m_card != nullptr) {
        const int height = heightAtWidth(*m_card, width);
        m_card->setGeometry(kOverlaySide, top, width, height);
        m_card->raise();
        top += height + kOverlayGap;
    }
    int bottomEdge = height() - kOverlayBottom;
    if (m_bottom != nullptr) {
        const int height = heightAtWidth(*m_bottom, width);
        m_bottom->setGeometry(kOverlaySide, bottomEdge - height, width, height);
        m_bottom->raise();
        bottomEdge -= height + kOverlayGap;
    }
    // On a page 800 high with a card of 100 and a bottom of 60, top is 12 + 100 + 8 = 120 and
    // bottomEdge is 784 - 60 - 8 = 716, so the band is 596 high. Tall overlays on a low page can
    // make that height negative, which an override has to expect.
    layOutBetween(QRect(kOverlaySide, top, width, bottomEdge - top));
    const int x = this->width() - kButtonsRight - RoundButton::kSize;
    int y = height() - m_buttonsBottom - RoundButton::kSize;
    // Walks from the last button added upwards, so that one sits m_buttonsBottom above the foot
    // and the earlier ones stack over it. Raised after the overlays, the buttons stay on top where
    // they overlap.
    for (auto button = m_buttons.crbegin(); button != m_buttons.crend(); ++button) {
        (*button)->move(x, y);
        (*button)->raise();
        y -= RoundButton::kSize + kButtonsGap;
    }
}

void EventMapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

}  // namespace varnek
