#include "ui/jma_shindo/jma_shindo_map_page.h"

#include "async/unawaited_task.h"
#include "map/geodata_providers.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "state/sources/cloud_providers.h"
#include "texts/js_str.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/jma_shindo/jma_shindo_map_markers.h"
#include "ui/jma_shindo/jma_shindo_map_overlays.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/jma_shindo/jma_shindo_station_list.h"

namespace varnek {

namespace {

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
    : EventMapPage(scope,
                   {.centre = epicenterOf(event).value_or(kJapanCentre),
                    .startZoom = kStartZoom,
                    .minZoom = kMinZoom,
                    .maxZoom = kMaxZoom,
                    .background = kShindoMapBackground,
                    .fitInsets = kFitPadding,
                    .fitMaxZoom = kFitMaxZoom,
                    .buttonsBottom = kShindoResetBottom},
                   parent),
      m_regions(scope.read(epicenterRegionsProvider).get()),
      m_event(std::move(event)),
      m_makeFeed(std::move(makeFeed)) {
    setObjectName(QStringLiteral("jmaShindoMapPage"));
    connect(addRoundButton(QStringLiteral("center_focus_strong"),
                           JsStr::of(parent != nullptr ? parent : this).dBackToView(),
                           QStringLiteral("reset")),
            &QAbstractButton::clicked, this, &JmaShindoMapPage::resetView);
    startLoad(false);
}

JmaShindoMapPage::~JmaShindoMapPage() {
    if (m_service) {
        m_service->dispose();
    }
}

JmaShindoService& JmaShindoMapPage::service() {
    if (!m_service) {
        m_service = std::make_unique<JmaShindoService>(
            m_makeFeed ? m_makeFeed() : scope().read(cloudAccountProvider).catalogFeed());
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
    const RequestTicket ticket = startEventRead();
    m_loading = true;
    m_failed = false;
    rebuild();
    std::optional<JmaShindoDetail> reply = co_await service().fetchEvent(m_event.id, force);
    if (!ticket.current()) {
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

void JmaShindoMapPage::onMapReady() {
    if (m_detail) {
        fit(*m_detail);
    }
}

void JmaShindoMapPage::fit(const JmaShindoDetail& detail) {
    if (!isMapReady()) {
        return;
    }
    const std::optional<JmaShindoBounds> box = jma_shindo_map::fitBox(detail, m_minLevel);
    if (!box) {
        moveToEpicenter();
        return;
    }
    const double latitude = jma_shindo_map::fitMargin(box->north - box->south);
    const double longitude = jma_shindo_map::fitMargin(box->east - box->west);
    fitCamera({box->south - latitude, box->west - longitude, box->north + latitude,
               box->east + longitude});
}

void JmaShindoMapPage::moveToEpicenter() {
    if (const std::optional<LatLng> epicenter = epicenterOf(mainHypocenter())) {
        controller().move(*epicenter, kEpicenterZoom);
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
    scene().setLayers(MapSlot::DetailProduct, {std::make_shared<MarkerLayer>(std::move(markers))});
}

void JmaShindoMapPage::showOverlays() {
    const JsStr texts = JsStr::of(this);
    const JmaShindoDetail* detail = m_detail ? &*m_detail : nullptr;
    auto* card =
        new jma_shindo_map::InfoCard(mainHypocenter(), detail, m_loading, m_regions, clock(), this);
    connect(card, &jma_shindo_map::InfoCard::backRequested, this, &JmaShindoMapPage::leave);
    connect(card, &jma_shindo_map::InfoCard::stationListRequested, this,
            &JmaShindoMapPage::showStationList);

    QWidget* bottom = nullptr;
    if (m_failed) {
        StatusBanner* banner =
            failureBanner(QStringLiteral("cloud_off"), texts.dFailed(), texts.retry());
        connect(banner, &StatusBanner::acted, this, [this] { startLoad(true); });
        bottom = banner;
    } else if (detail != nullptr && detail->isEmpty()) {
        bottom = noticeBanner(texts.dEmpty());
    } else if (detail != nullptr) {
        auto* legend = new jma_shindo_map::Legend(
            *detail, mainHypocenter(), m_minLevel,
            jma_shindo_map::visibleStations(*detail, m_minLevel).size(), this);
        connect(legend, &jma_shindo_map::Legend::levelChosen, this, &JmaShindoMapPage::setMinLevel);
        bottom = legend;
    }
    setOverlays(card, bottom);
}

}  // namespace varnek
