/*
 * Checks how the newest CENC intensity report reaches the map: filled areas in one slot, station
 * badges and a summary chip in another. Some tests call the builder functions directly with a
 * report and compare colours, sizes and texts. The fixture tests construct the view objects first,
 * because that is what creates the scripted service, then push a product through its streams and
 * look at what the scene's slots hold. The last two tests follow a tap on the chip to the page it
 * asks for, first as a bare request and then through a whole MapView with its gate.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

#include "hazard/cenc_palette.h"
#include "live_layers_fixture.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/intensity/cenc_intensity_markers.h"
#include "map/layers/intensity/cenc_latest_chip.h"
#include "map/layers/intensity/cenc_latest_layers.h"
#include "map/layers/intensity/cenc_report_contours.h"
#include "map/map_view.h"
#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "support/fakes/fake_cloud_account.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/layout/page_stack.h"
#include "ui/cenc/cenc_intensity_map_page.h"

namespace varnek {
namespace {

using testing::LiveLayersFixture;

// A square ring of the given half width in degrees around the point.
QList<CencGeoPoint> squareAround(double lat, double lon, double half) {
    // Points are longitude first, starting at the south-west corner, and the ring is left open:
    // the first point is not repeated at the end. Around 30.0, 103.0 with half 0.6 the first point
    // is 102.4, 29.4.
    return {{lon - half, lat - half},
            {lon + half, lat - half},
            {lon + half, lat + half},
            {lon - half, lat + half}};
}

// One event with three nested areas and three stations, built afresh on each call, so two calls
// give equal products that share no address. Tests rely on the highest area degree being 7 and on
// the half widths 0.6, 0.35 and 0.15 when they choose points between two borders.
CencProduct sichuanProduct() {
    CencProduct product;
    product.event.id = 7;
    product.event.location = QStringLiteral("四川芦山县");
    product.event.latitude = 30.0;
    product.event.longitude = 103.0;
    product.event.magnitude = 6.1;
    product.event.originAt = QDateTime::fromMSecsSinceEpoch(1'704'067'200'000, Qt::UTC);
    product.report.eventId = 7;
    // The widest area comes first. Drawn in this order, the smaller and stronger ones end up on
    // top instead of being covered.
    product.report.polygons = {{5, squareAround(30.0, 103.0, 0.6)},
                               {6, squareAround(30.0, 103.0, 0.35)},
                               {7, squareAround(30.0, 103.0, 0.15)}};
    // Station rows are name, longitude, latitude, intensity, so 102.8 comes before 30.4 here,
    // while the event above sets its latitude first.
    product.report.stations = {{QStringLiteral("宝兴"), 102.8, 30.4, 6.6},
                               {QStringLiteral("天全"), 102.7, 30.0, 4.2},
                               {QStringLiteral("雅安"), 103.0, 29.9, 5.4}};
    return product;
}

// The latest-product stream of the feed, driven by the test.
class ScriptedCencService final : public CencService {
public:
    // The caller owns the stream; the service keeps a QPointer, which turns null by itself once
    // the stream is destroyed.
    std::unique_ptr<CencLatestStream> watchLatest() override {
        auto stream = std::make_unique<CencLatestStream>();
        m_streams.emplace_back(stream.get());
        return stream;
    }
    // The layers read the latest product only.
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool, bool) override {
        co_return QList<CencEvent>();
    }
    QCoro::Task<CencIntensityReport> fetchReport(qint64, bool) override {
        co_return CencIntensityReport();
    }
    void dispose() override {}

    // Passing nullopt plays a feed that has no product. Streams that have been destroyed are
    // skipped, so views may come and go between two deliveries.
    void deliver(const std::optional<CencProduct>& product, qint64 expiresAt) {
        for (const QPointer<CencLatestStream>& stream : m_streams) {
            if (stream) {
                Q_EMIT stream->received(CencLatest{expiresAt, product});
            }
        }
    }

private:
    std::vector<QPointer<CencLatestStream>> m_streams;
};

class CencLayersTest : public LiveLayersFixture {
protected:
    // The overrides are registered before a test body builds its first view, so the views find the
    // fake account and the scripted service when they read the providers.
    CencLayersTest() {
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<testing::FakeAccount>(); });
        scope.overrideWith(cencServiceProvider, [this](ProviderScope& s) {
            // The factory ignores the catalogue feed it is offered and notes the raw address of
            // the service, while ownership goes to the notifier. Until something reads the
            // provider this has not run and `service` is still null.
            return std::make_unique<CencServiceNotifier>(s, [this](std::unique_ptr<CatalogFeed>) {
                auto made = std::make_unique<ScriptedCencService>();
                service = made.get();
                return made;
            });
        });
        // Zoom 8 is the lowest at which station badges show, so tests start with them visible.
        controller.move({30.0, 103.0}, 8.0);
    }

    // A failed ASSERT_NE leaves this helper alone and not the calling test; it keeps a null
    // service from being used. The product is delivered with an expiry one hour (3,600,000 ms)
    // after the fixture's instant.
    void showProduct(const CencProduct& product) {
        ASSERT_NE(service, nullptr) << "no map layer listens to the visible report";
        service->deliver(product, testing::kInstantMs + 3'600'000);
    }
    MapLayerList layers(MapSlot slot) const { return scene.layers(slot); }
    // Counts markers by their accessible labels, badges and chip together. An empty slot counts as
    // 0; a front layer of another type makes the reference cast throw, which fails the test.
    qsizetype markerCount() const {
        const MapLayerList list = layers(MapSlot::CencMarkers);
        if (list.isEmpty()) {
            return 0;
        }
        return dynamic_cast<const MarkerLayer&>(*list.front()).accessibleLabels().size();
    }

    // Not owned, and null until a view has caused the provider to be built.
    ScriptedCencService* service = nullptr;
};

// Polygons must keep the report's order, since polygon i is compared with report area i.
TEST(CencReportContours, AreasInReportOrderInTheirDegreesToneSubduedOrNot) {
    const CencIntensityReport report = sichuanProduct().report;
    struct Case {
        bool subdued;
        double fill, border, width;
    };
    for (const Case& c : {Case{false, 0.3, 0.95, 1.5}, Case{true, 0.16, 0.65, 1.0}}) {
        SCOPED_TRACE(c.subdued);
        const QList<MapPolygon> polygons = cenc_report_contours::polygonsFor(report, c.subdued);
        ASSERT_EQ(polygons.size(), 3);
        for (qsizetype i = 0; i < polygons.size(); ++i) {
            const QColor tone =
                cenc_palette::cencToneForDegree(int(report.polygons[i].degree)).fill;
            // rgb() leaves the opacity out, so the tone is compared here and the alpha separately.
            // The tolerance of 0.005 is a little more than one step of an 8-bit alpha, 1/255 or
            // about 0.004.
            EXPECT_EQ(polygons[i].color.rgb(), tone.rgb());
            EXPECT_NEAR(polygons[i].color.alphaF(), c.fill, 0.005);
            EXPECT_EQ(polygons[i].borderColor.rgb(), tone.rgb());
            EXPECT_NEAR(polygons[i].borderColor.alphaF(), c.border, 0.005);
            EXPECT_EQ(polygons[i].borderStrokeWidth, c.width);
        }
        // Ring points are longitude first; the map wants latitude first.
        EXPECT_EQ(polygons[0].points[0], (LatLng{29.4, 102.4}));
    }
    // A report without areas yields no layer at all, not a layer with nothing in it, so callers
    // have to expect a null pointer.
    EXPECT_EQ(cencReportContours(CencIntensityReport{}, false), nullptr);
}

// The outer area alone shows its tone at 0.3 over the land grey; the inner
// areas lie on top of it.
TEST_F(CencLayersTest, FullContoursShowTheOuterDegreeOverLand) {
    scene.setLayers(MapSlot::CencContours, {cencReportContours(sichuanProduct().report, false)});
    scene.setBackground(QColor(0x3C, 0x3C, 0x3C));
    const QImage image = render();
    const MapCamera& camera = controller.camera();
    // 0.48 degrees east of the centre is past the 0.35 of degree 6 and still within the 0.6 of
    // degree 5, so a single area covers this point.
    const QColor ring = pixelAt(image, camera.latLngToScreen({30.0, 103.48}));
    // The land keeps 0.7 of its 60, which is 42, and the tone at 0.3 adds the rest: 14 for red,
    // giving 56 or 0x38. Rounding in the blend may shift the result by one.
    EXPECT_NEAR(ring.red(), 0x38, 1);
    EXPECT_NEAR(ring.green(), 0x59, 1);
    EXPECT_NEAR(ring.blue(), 0x49, 1);
    // 0.8 degrees east lies beyond the widest area, so the bare background must show.
    const QColor outside = pixelAt(image, camera.latLngToScreen({30.0, 103.8}));
    EXPECT_EQ(outside.rgb(), QColor(0x3C, 0x3C, 0x3C).rgb());
    const QColor centre = pixelAt(image, camera.latLngToScreen({30.0, 103.0}));
    EXPECT_NE(centre.rgb(), ring.rgb());
}

// The stations are listed strong, weak, middling, so the expected order B, C, A can only come from
// sorting by intensity.
TEST(CencIntensityMarkers, WeakestFirstDegreesClampedSizedAndTitledInTheLanguage) {
    CencIntensityReport report;
    report.stations = {{QStringLiteral("A"), 103.0, 30.0, 12.6},
                       {QStringLiteral("B"), 103.1, 30.1, 0.4},
                       {QStringLiteral("C"), 103.2, 30.2, 5.45}};
    const QList<MapMarker> markers = cencIntensityMarkers(TextLanguage::en, &report);
    ASSERT_EQ(markers.size(), 3);
    // The tooltip shows the measured value to one decimal, not the clamped degree: 0.4 stays 0.4
    // although its badge is of degree 1, and 12.6 stays 12.6 at degree 12.
    EXPECT_EQ(markers[0].tooltip, QStringLiteral("B · Instrumental intensity 0.4"));
    EXPECT_EQ(markers[1].tooltip, QStringLiteral("C · Instrumental intensity 5.5"));
    EXPECT_EQ(markers[2].tooltip, QStringLiteral("A · Instrumental intensity 12.6"));
    EXPECT_EQ(markers[0].size, QSizeF(21.05, 21.05));  // degree 1
    // A badge is 20 plus 1.05 per degree wide. For 12.6 the clamped degree 12 counts, which gives
    // 32.6.
    EXPECT_EQ(markers[2].size.width(), 20 + 1.05 * 12);
    EXPECT_EQ(markers[0].point, (LatLng{30.1, 103.1}));

    struct Case {
        double intensity;
        int degree;
    };
    // The degree is the intensity rounded to the nearest whole number and held within 1 to 12: 5.5
    // becomes 6, 4.49 becomes 4, and -3.0 rises to 1. NaN has no nearest number and is given the
    // lowest degree.
    for (const Case& c : {Case{0.4, 1}, Case{12.6, 12}, Case{-3.0, 1}, Case{5.5, 6}, Case{4.49, 4},
                          Case{std::nan(""), 1}}) {
        SCOPED_TRACE(c.intensity);
        EXPECT_EQ(cenc_intensity_markers::degreeOf(c.intensity), c.degree);
    }

    // 6.55 has no exact binary form and is stored slightly below, so one decimal reads 6.5. The
    // 5.45 above is stored slightly high and reads 5.5.
    const CencStationIntensity station{QStringLiteral("宝兴"), 0, 0, 6.55};
    struct Language {
        TextLanguage language;
        const char16_t* text;
    };
    for (const Language& l : {Language{TextLanguage::zh, u"宝兴 · 仪器烈度 6.5"},
                              Language{TextLanguage::ja, u"宝兴 · 計器烈度 6.5"},
                              Language{TextLanguage::ko, u"宝兴 · 계기 진도 6.5"}}) {
        EXPECT_EQ(cenc_intensity_markers::stationTooltip(station, l.language),
                  QString::fromUtf16(l.text));
    }
    // A missing report and a report without stations both give an empty list, so callers need no
    // check of their own.
    EXPECT_TRUE(cencIntensityMarkers(TextLanguage::zh, nullptr).isEmpty());
    const CencIntensityReport noStations;
    EXPECT_TRUE(cencIntensityMarkers(TextLanguage::zh, &noStations).isEmpty());
}

TEST(CencLatestChip, TextsAndAccentInEveryLanguage) {
    CencEvent event = sichuanProduct().event;
    // Differs from the event's own location by its last character, which shows that the tooltip
    // takes the place it is handed and not the one in the event.
    const QString place = QStringLiteral("四川芦山");
    struct Case {
        TextLanguage language;
        const char16_t* text;
        const char16_t* title;
    };
    for (const Case& c :
         {Case{TextLanguage::zh, u"CENC · M6.1 · 最高 7 度", u"烈度速报"},
          Case{TextLanguage::en, u"CENC · M6.1 · Maximum degree 7", u"CENC intensity report"},
          Case{TextLanguage::ja, u"CENC · M6.1 · 最大 7 度", u"烈度速報"},
          Case{TextLanguage::ko, u"CENC · M6.1 · 최고 7 도", u"CENC 진도 속보"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(cenc_latest_chip::chipText(event, 7, c.language), QString::fromUtf16(c.text));
        // The tooltip is three lines joined by line breaks: title, place, full time. The size is
        // asserted first because the indexing below would otherwise run past the list.
        const QStringList lines =
            cenc_latest_chip::chipTooltip(event, place, c.language).split('\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QString::fromUtf16(c.title));
        EXPECT_EQ(lines[1], place);
        EXPECT_EQ(lines[2], event.fullTimeText());
    }
    EXPECT_EQ(cenc_latest_chip::accentFor(7), cenc_palette::cencAccentForDegree(7));

    // Nothing to say of the degree and no magnitude: the name alone, in the pale accent.
    event.magnitude.reset();
    EXPECT_EQ(cenc_latest_chip::chipText(event, 0, TextLanguage::en), QStringLiteral("CENC"));
    EXPECT_EQ(cenc_latest_chip::accentFor(0), QColor::fromRgba(0xFF97D8D0));
}

TEST_F(CencLayersTest, BadgesFromZoomEightWithTheStationLayerAndTheChipAlways) {
    // Both views are built before the product is delivered, as the service comes into being
    // through them. With no product yet the marker slot holds no layer.
    CencLatestContours contours(context());
    CencLatestMarkers markers(context());
    EXPECT_TRUE(layers(MapSlot::CencMarkers).isEmpty());

    CencProduct product = sichuanProduct();
    showProduct(product);
    // The three areas share a single layer.
    ASSERT_EQ(layers(MapSlot::CencContours).size(), 1);
    EXPECT_EQ(markerCount(), 4);  // three badges and the chip

    // Just below the threshold the three badges go and the chip stays, hence 1; at exactly 8.0
    // they are back.
    controller.move({30.0, 103.0}, 7.99);
    EXPECT_EQ(markerCount(), 1);
    controller.move({30.0, 103.0}, 8.0);
    EXPECT_EQ(markerCount(), 4);
    changeSettings([](Settings& s) { s.showStationLayer = false; });
    EXPECT_EQ(markerCount(), 1);
    // Zooming in further must not bring back badges that the setting has switched off.
    controller.move({30.0, 103.0}, 11.0);
    EXPECT_EQ(markerCount(), 1);
    // Switched on again at zoom 11, so that the missing badges below are due to the empty report
    // and not to the setting.
    changeSettings([](Settings& s) { s.showStationLayer = true; });

    // No areas, no stations: no contours, only the chip.
    product.report.polygons.clear();
    product.report.stations.clear();
    showProduct(product);
    EXPECT_TRUE(layers(MapSlot::CencContours).isEmpty());
    EXPECT_EQ(markerCount(), 1);
}

// A reconnecting feed hands over "no product" and then the same product again: the contours
// come back as the layer they were, whose tiles the map still holds. Another report is drawn anew.
TEST_F(CencLayersTest, TheSameReportAfterAGapComesBackWithItsTiles) {
    CencLatestContours contours(context());
    // One renderer paints all the frames here, into an image the size of the view, so the count of
    // rasterised tiles can be compared across the gap.
    MapRenderer renderer(scene);
    QImage frame(controller.camera().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto paintFrame = [&] {
        QPainter painter(&frame);
        renderer.paint(painter, controller.camera(), MapRenderer::Mode::Sync);
    };
    showProduct(sichuanProduct());
    ASSERT_EQ(layers(MapSlot::CencContours).size(), 1);
    // Holding the layer keeps it alive, so a newly made layer cannot land at the same address and
    // pass for the old one.
    const std::shared_ptr<MapLayer> drawn = layers(MapSlot::CencContours).front();
    paintFrame();
    const int rasterised = scene.tileCache().rasterisedCount();
    ASSERT_GT(rasterised, 0);

    service->deliver(std::nullopt, testing::kInstantMs + 3'600'000);
    EXPECT_TRUE(layers(MapSlot::CencContours).isEmpty());
    // Painting while the contours are gone shows that a frame without them does not throw their
    // tiles away.
    paintFrame();
    // This product is a new object with equal contents, so the view has to recognise the report by
    // value.
    showProduct(sichuanProduct());
    ASSERT_EQ(layers(MapSlot::CencContours).size(), 1);
    EXPECT_EQ(layers(MapSlot::CencContours).front().get(), drawn.get());
    paintFrame();
    // An unchanged count means that the last frame took its tiles from the cache.
    EXPECT_EQ(scene.tileCache().rasterisedCount(), rasterised);

    CencProduct revised = sichuanProduct();
    // Only the description differs while the areas stay the same, and that is already enough for a
    // new layer.
    revised.report.description += QStringLiteral("（修订）");
    showProduct(revised);
    ASSERT_EQ(layers(MapSlot::CencContours).size(), 1);
    EXPECT_NE(layers(MapSlot::CencContours).front().get(), drawn.get());
}

TEST_F(CencLayersTest, AnActiveWarningEmptiesBothLayers) {
    CencLatestContours contours(context());
    CencLatestMarkers markers(context());
    showProduct(sichuanProduct());
    ASSERT_FALSE(layers(MapSlot::CencContours).isEmpty());
    ASSERT_FALSE(layers(MapSlot::CencMarkers).isEmpty());

    // The warning is at 35.6, 139.7, far from the product at 30.0, 103.0: being active is what
    // counts, not being near.
    setActive({warning("A", 35.6, 139.7, 10, 7.0, testing::kInstantMs - 10'000)});
    EXPECT_TRUE(layers(MapSlot::CencContours).isEmpty());
    EXPECT_TRUE(layers(MapSlot::CencMarkers).isEmpty());
    // Nothing is delivered again after the warning ends, so the views must have kept the product
    // in the meantime.
    setActive({});
    EXPECT_FALSE(layers(MapSlot::CencContours).isEmpty());
    EXPECT_FALSE(layers(MapSlot::CencMarkers).isEmpty());
}

TEST_F(CencLayersTest, TheChipAsksForTheEventsPageInItsGateUnlessPicking) {
    CencLatestMarkers markers(context());
    const CencProduct product = sichuanProduct();
    showProduct(product);
    QSignalSpy requests(&markers, &MapLayerView::pageRequested);
    const MapCamera& camera = controller.camera();
    // The chip is hit 30 logical pixels below the epicentre, as screen y grows downwards.
    const QPointF chip = camera.latLngToScreen({30.0, 103.0}) + QPointF(0, 30);

    // While a point is being picked the tap must pass through unhandled, so dispatchPointer
    // returns false and no page is requested.
    markers.setPickMode(true);
    EXPECT_FALSE(scene.dispatchPointer(MapPointerEvent::Type::Tap, chip, camera));
    EXPECT_EQ(requests.count(), 0);

    markers.setPickMode(false);
    EXPECT_TRUE(scene.dispatchPointer(MapPointerEvent::Type::Tap, chip, camera));
    ASSERT_EQ(requests.count(), 1);
    const auto request = requests.at(0).at(0).value<MapPageRequest>();
    EXPECT_EQ(request.feature, QStringLiteral("cencIntensity"));
    EXPECT_EQ(request.source, QStringLiteral("cencList"));
    // The request carries a function that makes the page, not the page itself. The caller owns the
    // widget it returns.
    const std::unique_ptr<QWidget> page = request.page();
    const auto* mapPage = dynamic_cast<const CencIntensityMapPage*>(page.get());
    ASSERT_NE(mapPage, nullptr);
    EXPECT_EQ(mapPage->cencEvent(), product.event);
}

// The map opens the page over its page stack, inside the gate of the CENC
// feature and list, which pauses it when the policy takes either away.
TEST_F(CencLayersTest, TheMapOpensTheEventsPageInsideItsGate) {
    // The stack takes ownership of the view; the reference stays valid because the stack outlives
    // its uses below.
    auto owned = std::make_unique<MapView>(scope);
    MapView& view = *owned;
    PageStack stack(std::move(owned));
    stack.resize(800, 600);
    stack.show();
    const CencProduct product = sichuanProduct();
    // No view is constructed by hand here: the layers inside the MapView have created the service.
    showProduct(product);
    // The MapView has a controller and a scene of its own, so the move in the fixture's
    // constructor has no effect on it.
    view.controller().move({30.0, 103.0}, 8.0);
    const MapCamera& camera = view.controller().camera();
    const QPointF chip = camera.latLngToScreen({30.0, 103.0}) + QPointF(0, 30);
    ASSERT_TRUE(view.scene().dispatchPointer(MapPointerEvent::Type::Tap, chip, camera));
    ASSERT_EQ(stack.pushedCount(), 1);
    // The gate is found by its object name, which ends in the feature name that the chip's request
    // carries.
    auto* gate = stack.findChild<CloudFeatureGate*>(QStringLiteral("gate:cencIntensity"));
    ASSERT_NE(gate, nullptr);
    const auto* page = dynamic_cast<const CencIntensityMapPage*>(gate->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cencEvent(), product.event);

    // Disabling the source is enough even though the feature itself is left alone. The gate then
    // gives up its page, so `page` must not be used from here on.
    scope.read(cloudProvider)
        .setState(CloudState{.policy = {.disabledSources = {QStringLiteral("cencList")}}});
    EXPECT_FALSE(gate->allowed());
    EXPECT_EQ(gate->page(), nullptr);
}

}  // namespace
}  // namespace varnek
