#include "ui/jma_shindo/jma_shindo_map_page.h"

#include <QResizeEvent>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/basemap/upstream_basemap.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/js_str.h"
#include "theme/app_theme.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/raised_card.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/jma_shindo/jma_shindo_map_markers.h"
#include "ui/jma_shindo/jma_shindo_map_overlays.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/jma_shindo/jma_shindo_station_list.h"
#include "ui/layout/page_stack.h"
#include "ui/widgets/layout_items.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kShindoOverlaySide = 12;
constexpr int kShindoOverlayBottom = 16;
constexpr int kShindoResetRight = 14;
constexpr int kShindoResetBottom = 150;
// Where the main hypocentre has no position.
constexpr LatLng kJapanCentre{36.0, 138.0};
const QColor kShindoMapBackground(0x12, 0x16, 0x1C);

std::optional<LatLng> epicenterOf(const JmaShindoEvent& event) {
    if (!event.latitude || !event.longitude) {
        return std::nullopt;
    }
    return LatLng{*event.latitude, *event.longitude};
}

}  // namespace

const QMarginsF JmaShindoMapPage::kFitPadding(28, 150, 28, 170);

JmaShindoMapPage::JmaShindoMapPage(ProviderScope& scope, JmaShindoEvent event,
                                   JmaShindoFeedFactory makeFeed, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_regions(scope.read(epicenterRegionsProvider).get()),
      m_event(std::move(event)),
      m_makeFeed(std::move(makeFeed)),
      m_scene(std::make_unique<MapScene>()),
      m_controller(std::make_unique<MapController>(
          MapCamera(epicenterOf(m_event).value_or(kJapanCentre), kStartZoom, {}), kMinZoom,
          kMaxZoom)) {
    setObjectName(QStringLiteral("jmaShindoMapPage"));
    m_scene->setBackground(kShindoMapBackground);
    MapWidgetOptions options;
    options.gestures.doubleTapZoom = true;
    m_map = new MapWidget(*m_scene, *m_controller, m_clock, options, this);
    m_map->setObjectName(QStringLiteral("map"));
    m_basemap = std::make_unique<UpstreamBasemap>(scope, *m_scene, *m_controller, *m_map, kMaxZoom,
                                                  kMinZoom);
    connect(m_map, &MapWidget::ready, this, [this] {
        m_mapReady = true;
        if (m_detail) {
            fit(*m_detail);
        }
    });
    m_reset = new RoundButton(QStringLiteral("center_focus_strong"),
                              JsStr::of(parent != nullptr ? parent : this).dBackToView(), this);
    m_reset->setObjectName(QStringLiteral("reset"));
    connect(m_reset, &QAbstractButton::clicked, this, &JmaShindoMapPage::resetView);
    startLoad(false);
}

JmaShindoMapPage::~JmaShindoMapPage() {
    // The basemap and the map widget use the scene and the controller: they go first.
    m_basemap.reset();
    delete m_map;
    if (m_service) {
        m_service->dispose();
    }
}

JmaShindoService& JmaShindoMapPage::service() {
    if (!m_service) {
        m_service = std::make_unique<JmaShindoService>(
            m_makeFeed ? m_makeFeed() : m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_service;
}

JmaShindoEvent JmaShindoMapPage::mainHypocenter() const {
    if (m_detail && !m_detail->hypocenters.isEmpty()) {
        return m_detail->hypocenters.front();
    }
    return m_event;
}

void JmaShindoMapPage::startLoad(bool force) {
    startUnawaited(QStringLiteral("shindo event"), load(force));
}

QCoro::Task<void> JmaShindoMapPage::load(bool force) {
    const AliveGuard alive(this);
    m_loading = true;
    m_failed = false;
    rebuild();
    std::optional<JmaShindoDetail> reply = co_await service().fetchEvent(m_event.id, force);
    if (!alive) {
        co_return;
    }
    m_detail = std::move(reply);
    m_loading = false;
    m_failed = !m_detail;
    if (m_detail) {
        m_minLevel = jma_shindo_map::autoLevel(*m_detail);
    }
    rebuild();
    if (m_detail) {
        fit(*m_detail);
    }
}

void JmaShindoMapPage::fit(const JmaShindoDetail& detail) {
    if (!m_mapReady) {
        return;
    }
    const std::optional<JmaShindoBounds> box = jma_shindo_map::fitBox(detail, m_minLevel);
    if (!box) {
        moveToEpicenter();
        return;
    }
    const double latitude = jma_shindo_map::fitMargin(box->north - box->south);
    const double longitude = jma_shindo_map::fitMargin(box->east - box->west);
    m_controller->fitBounds({box->south - latitude, box->west - longitude, box->north + latitude,
                             box->east + longitude},
                            MapFitOptions{kFitPadding, 0.0, kFitMaxZoom, false});
}

void JmaShindoMapPage::moveToEpicenter() {
    if (const std::optional<LatLng> epicenter = epicenterOf(mainHypocenter())) {
        m_controller->move(*epicenter, kEpicenterZoom);
    }
}

void JmaShindoMapPage::resetView() {
    if (m_detail) {
        fit(*m_detail);
    } else {
        moveToEpicenter();
    }
}

void JmaShindoMapPage::setMinLevel(int level) {
    m_minLevel = level;
    rebuild();
}

void JmaShindoMapPage::showStationList() {
    if (!m_detail) {
        return;
    }
    ModalSheet::open(
        new JmaShindoStationList(*m_detail, this), *this,
        SheetHeight::draggable(JmaShindoStationList::kInitialShare, JmaShindoStationList::kMinShare,
                               JmaShindoStationList::kMaxShare));
}

void JmaShindoMapPage::rebuild() {
    showMarkers();
    showOverlays();
}

void JmaShindoMapPage::showMarkers() {
    QList<MapMarker> markers;
    QList<JmaShindoEvent> epicenters{m_event};
    if (m_detail) {
        markers =
            jma_shindo_map::stationMarkers(jma_shindo_map::visibleStations(*m_detail, m_minLevel));
        if (!m_detail->hypocenters.isEmpty()) {
            epicenters = m_detail->hypocenters;
        }
    }
    markers += jma_shindo_map::epicenterMarkers(epicenters, mainHypocenter().name);
    m_scene->setLayers(MapSlot::DetailProduct, {std::make_shared<MarkerLayer>(std::move(markers))});
}

void JmaShindoMapPage::showOverlays() {
    const JsStr texts = JsStr::of(this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    const JmaShindoDetail* detail = m_detail ? &*m_detail : nullptr;
    auto* card =
        new jma_shindo_map::InfoCard(mainHypocenter(), detail, m_loading, m_regions, m_clock, this);
    connect(card, &jma_shindo_map::InfoCard::backRequested, this, [this] {
        if (PageStack* stack = PageStack::of(this)) {
            stack->pop();
        }
    });
    connect(card, &jma_shindo_map::InfoCard::stationListRequested, this,
            &JmaShindoMapPage::showStationList);
    replaceOverlay(m_infoCard, card);

    QWidget* bottom = nullptr;
    if (m_failed) {
        auto* banner =
            new StatusBanner(colors.errorContainer, colors.onErrorContainer,
                             QStringLiteral("cloud_off"), texts.dFailed(), texts.retry(), this);
        connect(banner, &StatusBanner::acted, this, [this] { startLoad(true); });
        bottom = banner;
    } else if (detail != nullptr && detail->isEmpty()) {
        bottom = new StatusBanner(colors.surfaceContainerHigh, colors.onSurfaceVariant,
                                  QStringLiteral("info"), texts.dEmpty(), std::nullopt, this);
    } else if (detail != nullptr) {
        auto* legend = new jma_shindo_map::Legend(
            *detail, mainHypocenter(), m_minLevel,
            jma_shindo_map::visibleStations(*detail, m_minLevel).size(), this);
        connect(legend, &jma_shindo_map::Legend::levelChosen, this, &JmaShindoMapPage::setMinLevel);
        bottom = legend;
    }
    replaceOverlay(m_bottom, bottom);
    layOut();
    m_infoCard->show();
    if (m_bottom != nullptr) {
        m_bottom->show();
    }
}

void JmaShindoMapPage::layOut() {
    m_map->setGeometry(rect());
    const int width = qMax(0, this->width() - 2 * kShindoOverlaySide);
    if (m_infoCard != nullptr) {
        m_infoCard->setGeometry(kShindoOverlaySide, kShindoOverlaySide, width,
                                heightAtWidth(*m_infoCard, width));
        m_infoCard->raise();
    }
    if (m_bottom != nullptr) {
        const int height = heightAtWidth(*m_bottom, width);
        m_bottom->setGeometry(kShindoOverlaySide, this->height() - kShindoOverlayBottom - height,
                              width, height);
        m_bottom->raise();
    }
    m_reset->move(this->width() - kShindoResetRight - RoundButton::kSize,
                  this->height() - kShindoResetBottom - RoundButton::kSize);
    m_reset->raise();
}

void JmaShindoMapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

}  // namespace varnek
