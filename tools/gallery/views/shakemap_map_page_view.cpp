// The ShakeMap event page of nc73589811 (Nevada, 2021) with its MMI raster, contours and 339
// stations, and of us10003yr1 (Kuril Islands, 2015) showing PGA; the Nevada event's layer sheet,
// the popup of one of its stations and its details sheet. U.S. Geological Survey, public domain:
// the stand-in's products built by tools/standin/scenarios/shakemap_events.js. No basemap: the
// policy leaves none.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "map/kit/layers/image_overlay.h"
#include "reactive/provider_scope.h"
#include "services/products/shakemap/shakemap_grid_decode.h"
#include "services/products/shakemap/shakemap_records.h"
#include "services/products/shakemap/shakemap_service.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/shakemap/shakemap_details_sheet.h"
#include "ui/shakemap/shakemap_layer_sheet.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/shakemap/shakemap_station_popup.h"
#include "ui/widgets/bottom_sheet.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// Registers five ShakeMap views that are fed from product files on disk. The two page views run
// the real page with a service over ProductFilesFeed and keep the event loop going inside the
// constructor until grid, raster and stations are there or time runs out. The popup and details
// sheet skip the service and decode the files directly, and the layer sheet needs only a state
// made by hand. Where a file is missing, the helpers fall back to empty values, so a view can
// still be built.
const QString kNevada = QStringLiteral("nc73589811");
const QString kKuril = QStringLiteral("us10003yr1");
// A whole scope name, which standinProduct turns into a file name by adding ".json". The event id
// is spelled out again here and in the next name, so changing kNevada alone would mix two events.
const QString kNevadaGrid = QStringLiteral("shake.grid.nc73589811.1626794017050.mmi.medium");
const QString kNevadaSecondary = QStringLiteral("shake.secondary.nc73589811.1626794017050.0");
// Reading, decoding and rendering the grid take a worker a moment; a gallery run gives up after.
constexpr int kLoadCeilingMs = 60'000;

// Gives nothing when the file is missing or its event can't be read. A file that lacks the "event"
// or "shakemap" key is a different case: at() throws there.
std::optional<ShakemapDetail> standinDetail(const QString& eventId) {
    const std::optional<nlohmann::json> data =
        standinProduct(QStringLiteral("shake.detail.") + eventId);
    if (!data) {
        return std::nullopt;
    }
    std::optional<ShakemapEvent> event = shakemap_records::event(data->at("event"));
    if (!event) {
        return std::nullopt;
    }
    return ShakemapDetail{*event, shakemap_records::product(data->at("shakemap"), eventId), {}};
}

std::optional<ShakemapDetail> nevadaDetail() {
    return standinDetail(kNevada);
}

// The empty object lets callers pass the result straight to the record readers without testing for
// a missing file.
nlohmann::json nevadaSecondary() {
    return standinProduct(kNevadaSecondary).value_or(nlohmann::json::object());
}

// What the page must hold before its picture is taken.
struct ShownMetric {
    ShakemapMetric metric = ShakemapMetric::mmi;
    bool withStations = true;  // false for an event whose station list is empty
};

// The page with the scope it reads, which goes after it; built once its event is on the map
// with the metric shown.
class ShakemapMapPageWithScope : public QWidget {
public:
    ShakemapMapPageWithScope(Clock& clock, const ShakemapEvent& event, ShownMetric shown = {})
        : m_shown(shown) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            // The shared_ptr is built with an empty owner, so it points at the clock without
            // owning it and never deletes it. The gallery's clock must outlive this widget.
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        CloudPolicy policy;
        // Set before the page is built, so that the page finds the map feature already disabled
        // and draws without a basemap.
        policy.disabledFeatures.insert(QStringLiteral("map"));
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new ShakemapMapPage(
            m_scope, event, event.place,
            [&clock] {
                // With no answers given, each scope is looked up among the files. The clock is
                // read when the service is made, which fixes the time from which the feed's
                // resources expire.
                return makeFeedShakemapService(std::make_unique<ProductFilesFeed>(
                                                   clock.nowMs(), QHash<QString, nlohmann::json>{}),
                                               clock);
            },
            this);
        column->addWidget(m_page);
        QElapsedTimer waited;
        // Started once for both waits, so the ceiling covers them together: if the first load
        // takes 50 seconds, the second has 10 left.
        waited.start();
        const auto awaitLoaded = [&] {
            while (!loaded() && waited.elapsed() < kLoadCeilingMs) {
                // Results of background work reach the page through the event loop, so the
                // constructor has to keep it running; simply sleeping would never let the load
                // finish. At the ceiling the loop ends without an error and the page stays as far
                // as it got.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        };
        awaitLoaded();
        // MMI is what the first wait already covers. Another metric is requested only after that
        // load has ended, and then waited for in the same way.
        if (shown.metric != ShakemapMetric::mmi) {
            m_page->loadMetric(shown.metric);
            awaitLoaded();
        }
    }
    // The destructor body runs before the members are destroyed, so the page goes while m_scope is
    // still alive. Left to QWidget's own child cleanup, it would be deleted after the scope.
    ~ShakemapMapPageWithScope() override { delete m_page; }

private:
    // The pack is tested for null before its grid is read. Comparing the grid's metric with the
    // state's keeps an MMI grid from counting as loaded once PGA is selected. An event without
    // stations must say so in ShownMetric, or the wait would last until the ceiling.
    bool loaded() const {
        const ShakemapMapState& state = m_page->state();
        return state.pack() != nullptr && state.pack()->grid.metric == state.metric &&
               !state.busy() && !state.info.peaks.isEmpty() &&
               (!m_shown.withStations || !state.stations.isEmpty()) &&
               !m_page->raster().isDecoding();
    }

    ShownMetric m_shown;
    ProviderScope m_scope;
    ShakemapMapPage* m_page;
};

// A sheet's content on the sheet's own surface.
class SheetSurface : public QWidget {
public:
    explicit SheetSurface(const std::function<QWidget*(QWidget*)>& content) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, bottom_sheet::kHandleZone, 0, 0);
        // The content is created with this surface as its parent, which therefore owns it. The
        // function is called right here and not kept.
        column->addWidget(content(this));
    }

protected:
    void paintEvent(QPaintEvent*) override { bottom_sheet::paint(*this); }
};

ShakemapEvent nevadaEvent() {
    const std::optional<ShakemapDetail> detail = nevadaDetail();
    return detail ? detail->event : ShakemapEvent{};
}

const GalleryRegistration kShakemapMapPage{
    QStringLiteral("shakemap_map_page"), QSize(900, 760), [](const GalleryContext& context) {
        return std::make_unique<ShakemapMapPageWithScope>(context.clock, nevadaEvent());
    }};

// An event of ShakeMap 3.5 whose grid.xml holds PGA: its raster, 1-2-5 %g contours and legend.
const GalleryRegistration kShakemapMapPagePga{
    QStringLiteral("shakemap_map_page_pga"), QSize(900, 760), [](const GalleryContext& context) {
        const std::optional<ShakemapDetail> detail = standinDetail(kKuril);
        // The second field is false because this event's station list is empty, and waiting for
        // stations would use up the whole ceiling.
        return std::make_unique<ShakemapMapPageWithScope>(context.clock,
                                                          detail ? detail->event : ShakemapEvent{},
                                                          ShownMetric{ShakemapMetric::pga, false});
    }};

const GalleryRegistration kShakemapLayerSheet{
    QStringLiteral("shakemap_layer_sheet"), QSize(480, 0), [](const GalleryContext&) {
        return std::make_unique<SheetSurface>([](QWidget* parent) {
            ShakemapMapState state;
            state.highResolution = true;
            state.layers.feltReports = false;
            return new ShakemapLayerSheet(state, parent);
        });
    }};

// The station nearest the epicentre that ShakeMap flagged.
const GalleryRegistration kShakemapStationPopup{
    QStringLiteral("shakemap_station_popup"), QSize(420, 0), [](const GalleryContext&) {
        return std::make_unique<SheetSurface>([](QWidget* parent) {
            const QList<ShakemapStation> stations =
                shakemap_records::stations(nevadaSecondary()).value_or(QList<ShakemapStation>{});
            // Points into the list above, which is why the loop takes its stations by reference; a
            // pointer to a loop copy would dangle.
            const ShakemapStation* shown = nullptr;
            for (const ShakemapStation& station : stations) {
                // Stations without an MMI or a distance are passed over, which also makes both
                // dereferences valid. The comparison is strict, so of distances 12, 5 and 5 the
                // first 5 stays. If no station qualifies, the popup gets a default one.
                if (station.mmi && station.distance &&
                    (shown == nullptr || *station.distance < *shown->distance)) {
                    shown = &station;
                }
            }
            return new ShakemapStationPopup(shown ? *shown : ShakemapStation{}, parent);
        });
    }};

const GalleryRegistration kShakemapDetailsSheet{
    QStringLiteral("shakemap_details_sheet"), QSize(560, 1100), [](const GalleryContext& context) {
        // Captures the clock itself by reference, not the context it came from.
        return std::make_unique<SheetSurface>([&clock = context.clock](QWidget* parent) {
            const std::optional<ShakemapDetail> detail = nevadaDetail();
            const nlohmann::json grid =
                standinProduct(kNevadaGrid).value_or(nlohmann::json::object());
            // Decoded here and now, without the page's worker. The check for "grid" keeps at()
            // from throwing on the empty object used when the file is missing.
            std::optional<ShakemapGrid> mmi =
                grid.contains("grid")
                    ? decodeShakemapGrid(ShakemapMetric::mmi, grid.at("grid")).grid
                    : std::nullopt;
            // The mmiGrid callback holds its own copy of the decoded grid, so it can answer after
            // this function has returned. As the grid is already there, loadMmiGrid stays empty.
            ShakemapDetailsInputs inputs{
                .event = detail ? detail->event : ShakemapEvent{},
                .product = detail ? detail->shakemap : std::nullopt,
                .info = shakemap_records::info(nevadaSecondary()),
                .pager = std::nullopt,
                .mmiGrid = [mmi] { return mmi; },
                .loadMmiGrid = {},
            };
            return new ShakemapDetailsSheet(std::move(inputs), clock, parent);
        });
    }};

}  // namespace
}  // namespace varnek::gallery
