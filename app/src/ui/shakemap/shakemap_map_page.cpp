/*
 * Loads an event's ShakeMap and shows it on the map, with m_state as the single source of what is
 * drawn. loadDetail() finds the product, then starts loadMetric() for the grid and contours and
 * loadSecondary() for the rupture, info, pager and stations. Each result is stored in m_state and
 * followed by rebuild(), which derives layers, raster and overlays from it. The reads overlap, so
 * the detail and metric reads carry tickets that are checked after a wait and before anything is
 * stored.
 */
#include "ui/shakemap/shakemap_map_page.h"

#include <QMenu>
#include <QRect>

#include <exception>
#include <utility>

#include "async/unawaited_task.h"
#include "map/kit/layers/image_overlay.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "services/products/shakemap/shakemap_service.h"
#include "texts/sm_str.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/shakemap/shakemap_details_sheet.h"
#include "ui/shakemap/shakemap_info_card.h"
#include "ui/shakemap/shakemap_layer_sheet.h"
#include "ui/shakemap/shakemap_legend.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/shakemap/shakemap_metric_bar.h"
#include "ui/shakemap/shakemap_station_popup.h"
#include "ui/widgets/icon_button.h"

namespace varnek {
namespace {

constexpr int kRoundButtonsBottom = 190;
const QString kShakemapAttribution = QStringLiteral("USGS ShakeMap");

// The update time of the detail's ShakeMap product; none for a missing detail or product.
std::optional<qint64> shakemapVersionOf(const std::optional<ShakemapDetail>& detail) {
    if (!detail || !detail->shakemap) {
        return std::nullopt;
    }
    return detail->shakemap->updateTime.toMSecsSinceEpoch();
}

}  // namespace

// Left, top, right, bottom: the large top and bottom margins keep a fitted area clear of the card
// and metric bar above and of the legend and buttons below.
const QMarginsF ShakemapMapPage::kFitPadding(24, 170, 24, 200);

ShakemapMapPage::ShakemapMapPage(ProviderScope& scope, ShakemapEvent event, QString place,
                                 ShakemapServiceFactory makeService, QWidget* parent)
    : EventMapPage(scope,
                   {.centre = {event.latitude, event.longitude},
                    .startZoom = kStartZoom,
                    .minZoom = kMinZoom,
                    .maxZoom = kMaxZoom,
                    .background = QColor(0xE0, 0xE0, 0xE0),
                    .fitInsets = kFitPadding,
                    .fitMaxZoom = kFitMaxZoom,
                    .buttonsBottom = kRoundButtonsBottom},
                   parent),
      m_place(std::move(place)),
      m_makeService(std::move(makeService)) {
    setObjectName(QStringLiteral("shakemapMapPage"));
    // Moved only here, as the base class initialiser above still reads the event's coordinates.
    m_state.opened = std::move(event);
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    m_raster = new ImageOverlay(scene(), MapSlot::DetailRaster, this);

    m_metricBar = new ShakemapMetricBar(m_state.metric, this);
    connect(m_metricBar, &ShakemapMetricBar::chosen, this, &ShakemapMapPage::loadMetric);
    m_detailsButton =
        addRoundButton(QStringLiteral("analytics"), texts.dDetails(), QStringLiteral("details"));
    connect(m_detailsButton, &QAbstractButton::clicked, this, &ShakemapMapPage::openDetails);
    m_layersButton =
        addRoundButton(QStringLiteral("layers"), texts.dLayers(), QStringLiteral("layers"));
    connect(m_layersButton, &QAbstractButton::clicked, this, &ShakemapMapPage::openLayers);
    m_fitButton =
        addRoundButton(QStringLiteral("center_focus_strong"), texts.dFit(), QStringLiteral("fit"));
    connect(m_fitButton, &QAbstractButton::clicked, this, &ShakemapMapPage::fit);
    m_attribution = new IconButton(QStringLiteral("info_outline"), kShakemapAttribution, this);
    m_attribution->setObjectName(QStringLiteral("attribution"));
    // The disabled entry serves as plain text. The menu is shifted up by its own height to open
    // above the button, and it deletes itself on closing, as otherwise every click would leave one
    // more child on the page.
    connect(m_attribution, &QAbstractButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("© ") + kShakemapAttribution)->setEnabled(false);
        menu->popup(m_attribution->mapToGlobal(QPoint(0, 0)) -
                    QPoint(0, menu->sizeHint().height()));
    });
    rebuild();
    // The coroutine runs at once up to its first wait, so the page already shows its loading state
    // when the constructor returns.
    startDetail(false);
}

// Tests the member instead of calling service(), which would create a service just to dispose of
// it.
ShakemapMapPage::~ShakemapMapPage() {
    if (m_service) {
        m_service->dispose();
    }
    // The raster draws into the scene, which goes with the frame.
    delete m_raster;
}

// The service is made on the first read and shared by all later ones.
ShakemapService& ShakemapMapPage::service() {
    if (!m_service) {
        m_service = makeShakemapService(m_makeService, scope(), clock());
    }
    return *m_service;
}

void ShakemapMapPage::startDetail(bool force) {
    startUnawaited(QStringLiteral("shakemap detail"), loadDetail(force));
}

// Reads the detail and, if it has a product, starts all further reads. With force the service is
// asked for a forced read, as the Retry banner does.
QCoro::Task<void> ShakemapMapPage::loadDetail(bool force) {
    const RequestTicket ticket = startEventRead();
    m_state.loading = true;
    m_state.loadFailed = false;
    rebuild();
    std::optional<ShakemapDetail> reply = co_await service().fetchDetail(m_state.opened.id, force);
    // The ticket lives in the coroutine's own frame, so it can be asked before any member of the
    // page is touched. A stale reply changes nothing, not even the loading flag.
    if (!ticket.current()) {
        co_return;
    }
    // Two missing versions count as equal. A repeated read of the same version therefore keeps the
    // packs already decoded, while a failed read after a successful one clears them.
    if (shakemapVersionOf(m_state.detail) != shakemapVersionOf(reply)) {
        // Another product version: nothing read for the old one may paint or stay.
        m_metricRequests.voidAll();
        m_state.resetProductData();
    }
    // Only a missing reply is a failure. A detail without a ShakeMap product leaves this false and
    // leads to the notice in showOverlays().
    m_state.loadFailed = !reply;
    m_state.detail = std::move(reply);
    m_state.loading = false;
    rebuild();
    // The metric chosen so far is kept across a reload. The secondary reads share this detail's
    // ticket, whereas the metric read takes one of its own, so changing the metric doesn't discard
    // them.
    if (const ShakemapProduct* product = m_state.product()) {
        loadMetric(m_state.metric);
        loadSecondary(*product, m_state.detail->pager, ticket);
    }
}

void ShakemapMapPage::loadMetric(ShakemapMetric metric) {
    startUnawaited(QStringLiteral("shakemap metric"), showMetric(metric));
}

// Reads, renders and decodes one grid. The parameters are taken by value because they must last
// across the waits. A missing grid, a failed rendering and an undecodable picture all give
// nullopt, so showMetric() has just one failure to handle.
QCoro::Task<std::optional<ShakemapGridPack>> ShakemapMapPage::readPack(ShakemapProduct product,
                                                                       ShakemapMetric metric,
                                                                       ShakemapRes res) {
    std::optional<ShakemapGrid> grid = co_await service().fetchGrid(product, metric, res);
    if (!grid) {
        co_return std::nullopt;
    }
    // A raster that cannot be drawn is a grid that cannot be shown: the page offers Retry
    // instead of waiting for ever.
    std::optional<ShakemapRaster> raster;
    try {
        raster = co_await service().renderRaster(*grid);
    } catch (const std::exception&) {
        raster.reset();
    }
    if (!raster) {
        co_return std::nullopt;
    }
    // Decoded here, off the UI thread, and never again: a metric seen once returns at once.
    QList<EncodedOverlayImage> encoded{
        {std::move(raster->png), {grid->south, grid->west, grid->north, grid->east}}};
    QList<MapOverlayImage> decoded = co_await decodeOverlayImages(std::move(encoded));
    // One picture went in, so an empty list means that it couldn't be decoded; front() below needs
    // this check.
    if (decoded.isEmpty()) {
        co_return std::nullopt;
    }
    co_return ShakemapGridPack{std::move(*grid), std::move(decoded.front())};
}

// Shows a metric from its held pack or reads it first, then adds the contours. It also serves the
// Retry of a failed grid and a change of resolution.
QCoro::Task<void> ShakemapMapPage::showMetric(ShakemapMetric metric) {
    const ShakemapProduct* held = m_state.product();
    if (held == nullptr) {
        co_return;
    }
    // A copy, because a new detail may replace the one in m_state while the reads below are still
    // waiting.
    const ShakemapProduct product = *held;
    const RequestTicket ticket = m_metricRequests.start();
    // Key and resolution are both settled before the first wait. The switch may change meanwhile,
    // and the pack has to be stored under the resolution it was read for.
    const QString key = ShakemapMapState::packKey(metric, m_state.highResolution);
    m_state.metric = metric;
    m_state.gridFailed = false;
    // A pack already held appears with the rebuild below, without a loading state and before its
    // contours have come.
    m_state.gridLoading = !m_state.packs.contains(key);
    rebuild();
    const ShakemapRes res = m_state.highResolution ? ShakemapRes::high : ShakemapRes::medium;
    // Started before the grid is awaited, so that the two reads run side by side; the result is
    // collected further down.
    QCoro::Task<QList<ShakemapContour>> contours = service().fetchContours(product, metric, res);
    if (!m_state.packs.contains(key)) {
        std::optional<ShakemapGridPack> pack = co_await readPack(product, metric, res);
        // Checked before the pack is stored: after a change of product version, a late grid of the
        // old one must not get into the packs.
        if (!ticket.current()) {
            co_return;
        }
        if (!pack) {
            m_state.gridLoading = false;
            m_state.gridFailed = true;
            rebuild();
            co_return;
        }
        // The details sheet needs the MMI grid whichever metric is on the map, so it is kept
        // separately. The copy has to be made before the pack is moved away below.
        if (metric == ShakemapMetric::mmi) {
            m_state.mmiGrid = pack->grid;
        }
        m_state.packs.insert(key, std::move(*pack));
    }
    QList<ShakemapContour> lines = co_await std::move(contours);
    // Asked again because this was another wait, during which a different metric may have been
    // chosen.
    if (!ticket.current()) {
        co_return;
    }
    m_state.contours = std::move(lines);
    m_state.gridLoading = false;
    rebuild();
    // Only the first result moves the camera, so later changes of metric leave the user's view
    // alone. If the map isn't ready yet, fit() does nothing and onMapReady() makes up for it.
    if (!m_state.fitted) {
        fit();
    }
}

void ShakemapMapPage::loadSecondary(const ShakemapProduct& product,
                                    const std::optional<ShakemapProduct>& pager,
                                    RequestTicket ticket) {
    // Four reads of one shared resource, each applied as soon as it comes.
    const auto apply = [this, ticket](QString what, auto read, auto store) {
        // The inner lambda captures nothing and gets everything as parameters. Its closure is gone
        // once this statement ends, while parameters are kept in the coroutine's frame until the
        // read is finished.
        startUnawaited(std::move(what),
                       [](ShakemapMapPage* page, RequestTicket current, auto pending,
                          auto keep) -> QCoro::Task<void> {
                           auto value = co_await std::move(pending);
                           // The ticket is asked before the page pointer is used, and a stale
                           // value is dropped without a redraw.
                           if (current.current()) {
                               keep(page->m_state, std::move(value));
                               page->rebuild();
                           }
                       }(this, ticket, std::move(read), std::move(store)));
    };
    ShakemapService& reads = service();
    apply(QStringLiteral("shakemap rupture"), reads.fetchRupture(product),
          [](ShakemapMapState& s, ShakemapRupture value) { s.rupture = std::move(value); });
    apply(QStringLiteral("shakemap info"), reads.fetchInfo(product),
          [](ShakemapMapState& s, ShakemapInfo value) { s.info = std::move(value); });
    // The detail may name no pager product. The optional is passed on as it is, and an empty reply
    // is stored too, unlike that of the stations below.
    apply(QStringLiteral("shakemap pager"), reads.fetchPager(pager),
          [](ShakemapMapState& s, std::optional<ShakemapPager> value) {
              s.pager = std::move(value);
          });
    apply(QStringLiteral("shakemap stations"), reads.fetchStations(product),
          [](ShakemapMapState& s, std::optional<QList<ShakemapStation>> value) {
              // A failed read keeps the stations shown.
              if (value) {
                  s.stations = std::move(*value);
              }
          });
}

QCoro::Task<std::optional<ShakemapGrid>> ShakemapMapPage::ensureMmiGrid() {
    // Also filled by showMetric() once MMI has been shown, in which case nothing is read here.
    if (m_state.mmiGrid) {
        co_return m_state.mmiGrid;
    }
    const ShakemapProduct* held = m_state.product();
    if (held == nullptr) {
        co_return std::nullopt;
    }
    // This read has no ticket, so the pointer tells whether the page still exists after the wait.
    // The caller gets the grid either way.
    const QPointer<ShakemapMapPage> self(this);
    std::optional<ShakemapGrid> grid =
        co_await service().fetchGrid(*held, ShakemapMetric::mmi, ShakemapRes::medium);
    if (self) {
        // A failed read stores an empty value, so the next call tries again.
        m_state.mmiGrid = grid;
        rebuild();
    }
    co_return grid;
}

// Uses the bounds of the grid shown, else those of the product, else the event's position. On a
// map that isn't ready it returns without marking the page as fitted, which leaves the fit to
// onMapReady().
void ShakemapMapPage::fit() {
    if (!isMapReady()) {
        return;
    }
    LatLngBounds box;
    if (const ShakemapGridPack* pack = m_state.pack()) {
        box = {pack->grid.south, pack->grid.west, pack->grid.north, pack->grid.east};
    } else if (const ShakemapProduct* product = m_state.product(); product && product->bounds()) {
        const ShakemapBounds bounds = *product->bounds();
        box = {bounds.south, bounds.west, bounds.north, bounds.east};
    } else {
        // Not marked as fitted, so the first grid to arrive still moves the camera to its area.
        const ShakemapEvent& event = m_state.event();
        controller().move({event.latitude, event.longitude}, kStartZoom);
        return;
    }
    m_state.fitted = true;
    fitCamera(box);
}

void ShakemapMapPage::onMapReady() {
    m_state.mapReady = true;
    // The grid may have come before the map was ready, when the fit in showMetric() had no effect.
    if (m_state.pack() != nullptr && !m_state.fitted) {
        fit();
    }
}

void ShakemapMapPage::openLayers() {
    auto* sheet = new ShakemapLayerSheet(m_state);
    m_layerSheet = sheet;
    connect(sheet, &ShakemapLayerSheet::changed, this,
            [this](const ShakemapLayerSwitches& layers, bool highResolution) {
                // Compared before changeLayers() overwrites the old value.
                const bool resolutionChanged = highResolution != m_state.highResolution;
                changeLayers([&](ShakemapMapState& s) {
                    s.layers = layers;
                    s.highResolution = highResolution;
                });
                // The other switches only need the redraw just done; another resolution means
                // another pack, which may have to be read.
                if (resolutionChanged) {
                    loadMetric(m_state.metric);
                }
            });
    ModalSheet::open(sheet, *this, SheetHeight::content());
}

ShakemapLayerSheet* ShakemapMapPage::layerSheet() const {
    return m_layerSheet;
}

// Applies a change of the switches in a fixed order: state, map, then the open sheet, which is set
// from the state even if the change came from it.
void ShakemapMapPage::changeLayers(const std::function<void(ShakemapMapState&)>& change) {
    change(m_state);
    rebuild();
    if (m_layerSheet) {
        m_layerSheet->setValues(m_state);
    }
}

// The MMI grid is requested before the sheet opens and may arrive later, so the sheet gets
// callbacks for it instead of a value. Both capture the page and need it alive whenever they are
// called.
void ShakemapMapPage::openDetails() {
    startUnawaited(QStringLiteral("shakemap details grid"), ensureMmiGrid());
    ShakemapDetailsInputs inputs{
        .event = m_state.event(),
        .product = m_state.product() ? std::optional(*m_state.product()) : std::nullopt,
        .info = m_state.info,
        .pager = m_state.pager,
        .mmiGrid = [this] { return m_state.mmiGrid; },
        .loadMmiGrid = [this] { return ensureMmiGrid(); },
    };
    ModalSheet::open(
        new ShakemapDetailsSheet(std::move(inputs), clock()), *this,
        SheetHeight::draggable(ShakemapDetailsSheet::kInitialShare, ShakemapDetailsSheet::kMinShare,
                               ShakemapDetailsSheet::kMaxShare));
}

void ShakemapMapPage::showStation(const ShakemapStation& station) {
    ModalSheet::open(new ShakemapStationPopup(station), *this, SheetHeight::content());
}

// Callers change m_state first and then call this. Layers, card and banner are made anew each
// time, whereas showRaster() skips a raster that is already on the map.
void ShakemapMapPage::rebuild() {
    const SmStr texts = SmStr::of(this);
    scene().setLayers(MapSlot::DetailProduct,
                      shakemap_map_layers::build(
                          m_state, {texts.dEpicenter()},
                          [this](const ShakemapStation& station) { showStation(station); }));
    showRaster();
    showOverlays();
}

void ShakemapMapPage::showRaster() {
    // With the field switched off the pack is treated as absent, though it stays in m_state and
    // needs no new read later.
    const ShakemapGridPack* pack = m_state.layers.shakingField ? m_state.pack() : nullptr;
    if (pack == nullptr) {
        // Emptying the key along with the raster matters: if it stayed, switching the field on
        // again would look like no change and draw nothing.
        if (!m_rasterKey.isEmpty()) {
            m_raster->clear();
            m_rasterKey.clear();
        }
        return;
    }
    // A pack key names a raster within one product version.
    const QString key = ShakemapMapState::packKey(m_state.metric, m_state.highResolution) + u'@' +
                        QString::number(m_state.product()->updateTime.toMSecsSinceEpoch());
    // Rebuilds happen after every reply, and most leave the raster as it is. The key relies on a
    // product being present whenever there is a pack.
    if (key == m_rasterKey) {
        return;
    }
    m_rasterKey = key;
    m_raster->showDecoded({pack->raster}, 1.0);
}

void ShakemapMapPage::showOverlays() {
    const SmStr texts = SmStr::of(this);
    auto* card = new ShakemapInfoCard(m_state.event(), m_place, m_state.product(), m_state.busy(),
                                      clock(), this);
    connect(card, &ShakemapInfoCard::backRequested, this, &ShakemapMapPage::leave);

    const bool hasShakemap = m_state.hasShakemap();
    m_metricBar->setVisible(hasShakemap);
    for (const ShakemapMetric metric : enumValues<ShakemapMetric>()) {
        m_metricBar->chip(metric)->setSelected(metric == m_state.metric);
    }
    for (RoundButton* button : {m_detailsButton, m_layersButton, m_fitButton}) {
        button->setVisible(hasShakemap);
    }

    // At most one widget goes to the bottom, and the first matching case wins: a failed load, then
    // a missing ShakeMap, then a failed grid, then the legend. While the first read is running
    // none applies and it stays null.
    QWidget* bottom = nullptr;
    if (m_state.loadFailed) {
        StatusBanner* banner =
            failureBanner(QStringLiteral("cloud_off"), texts.loadFailedDesc(), texts.retry());
        // Retry forces a new read of the whole detail, while the one for a failed grid below
        // repeats only the metric.
        connect(banner, &StatusBanner::acted, this, [this] { startDetail(true); });
        bottom = banner;
    } else if (!m_state.loading && m_state.detail && !hasShakemap) {
        bottom = noticeBanner(texts.dNoShakemap());
    } else if (m_state.gridFailed) {
        StatusBanner* banner =
            failureBanner(QStringLiteral("grid_off"), texts.dGridFailed(), texts.retry());
        connect(banner, &StatusBanner::acted, this, [this] { loadMetric(m_state.metric); });
        bottom = banner;
    } else if (hasShakemap && m_state.pack() != nullptr) {
        bottom = new ShakemapLegend(m_state.metric, m_state.peak(), this);
    }
    setOverlays(card, bottom);
}

void ShakemapMapPage::layOutBetween(const QRect& band) {
    m_metricBar->setGeometry(band.x(), band.y(), band.width(), ShakemapMetricBar::kHeight);
    // showOverlays() keeps creating new sibling widgets, which Qt stacks on top, so the older bar
    // and button are raised again at each layout.
    m_metricBar->raise();
    m_attribution->move(band.x(), band.y() + band.height() - IconButton::kSize);
    m_attribution->raise();
}

}  // namespace varnek
