/*
 * Tests the CENC intensity map page against a scripted service whose reads stay pending until the
 * test settles them. open() builds a page for event 7 and returns once its report read is waiting;
 * answer() resolves that read and runs the posted resumes, after which the camera, the scene
 * layers and the child widgets can be checked. lastRead links the two, so a test that causes
 * another read without open() must move it before calling answer(). The margin rule behind the
 * camera fit is tested separately, without a page.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cenc/cenc_page_fixture.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/cenc/cenc_map_fit.h"
#include "ui/cenc/cenc_map_overlays.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

using testing::cencEvent;
using testing::CencPageFixture;
using testing::eventually;

// Corners go longitude first, counter-clockwise from the south-west, and the ring stays open: the
// first point is not repeated at the end.
QList<CencGeoPoint> squareAround(double lat, double lon, double half) {
    return {{lon - half, lat - half},
            {lon + half, lat - half},
            {lon + half, lat + half},
            {lon - half, lat + half}};
}

// Polygons nest around 30°N 103°E with half-widths 0.6, 0.4 and so on, so keep the count to three
// at most: a fourth would shrink to about nothing. Either count may be zero, and with both zero
// the report has no geometry at all.
CencIntensityReport reportWith(int polygons, int stations, QString description = {}) {
    CencIntensityReport report;
    report.eventId = 7;
    report.description = std::move(description);
    for (int i = 0; i < polygons; ++i) {
        report.polygons.append({5 + i, squareAround(30.0, 103.0, 0.6 - 0.2 * i)});
    }
    for (int i = 0; i < stations; ++i) {
        report.stations.append({QStringLiteral("S%1").arg(i), 103.1 + 0.1 * i, 30.1, 4.2 + i});
    }
    return report;
}

// Each axis gets its own margin. In the second case the 13 degrees of latitude would give 1.04 and
// are held to 1, while the 2 degrees of longitude give 0.16, hence 99.84 and 102.16. Values run
// south, west, north, east in both structs.
TEST(CencMapFit, MarginsAreEightPercentOfTheSpanWithinAHundredthAndOneDegree) {
    struct Case {
        CencGeoBounds bounds;
        LatLngBounds box;
    };
    const std::vector<Case> cases{
        // A single point: a hundredth of a degree on each side.
        {{30, 103, 30, 103}, {29.99, 102.99, 30.01, 103.01}},
        // Over 12.5 degrees on one axis: exactly one degree on that axis.
        {{20, 100, 33, 102}, {19, 99.84, 34, 102.16}},
        {{30, 103, 31, 104}, {29.92, 102.92, 31.08, 104.08}},
    };
    for (const Case& c : cases) {
        const LatLngBounds box = cenc_map_fit::paddedBox(c.bounds);
        EXPECT_NEAR(box.south, c.box.south, 1e-9);
        EXPECT_NEAR(box.west, c.box.west, 1e-9);
        EXPECT_NEAR(box.north, c.box.north, 1e-9);
        EXPECT_NEAR(box.east, c.box.east, 1e-9);
    }
}

class CencIntensityMapPageTest : public CencPageFixture {
protected:
    // With shown false the page still starts its read but its map does not become ready, which
    // lets a test deliver the report first.
    std::unique_ptr<CencIntensityMapPage> open(bool shown = true) {
        // scripted is null until the first page makes the service. Later pages in the same test
        // append to the same list, so the old size is also the index of the new page's read.
        const std::size_t before = scripted != nullptr ? scripted->reports.size() : 0;
        auto page = std::make_unique<CencIntensityMapPage>(scope, cencEvent(7));
        // The camera fit test derives its right and bottom limits from this size.
        page->resize(900, 700);
        if (shown) {
            page->show();
        }
        EXPECT_TRUE(eventually(
            [&] { return scripted != nullptr && scripted->reports.size() == before + 1; }));
        lastRead = before;
        return page;
    }
    // Answers the page's latest read.
    void answer(const CencIntensityReport& report) {
        scripted->reports.at(lastRead).reply->resolve(report);
        settle();
    }
    std::size_t lastRead = 0;

    // A child that was never created and one that was hidden both count as absent. isHidden() is
    // used rather than isVisible() because it does not depend on the page itself being on screen.
    static bool has(const QWidget& page, const QString& name) {
        const auto* child = page.findChild<QWidget*>(name);
        return child != nullptr && !child->isHidden();
    }
};

// Runs both orders: map ready and then report, or report and then map ready. Zoom 8 is the
// starting value and must hold until the second of the two has happened.
TEST_F(CencIntensityMapPageTest, TheLaterOfLoadAndReadyFitsTheCamera) {
    for (bool readyFirst : {true, false}) {
        SCOPED_TRACE(readyFirst);
        const auto page = open(readyFirst);
        EXPECT_EQ(page->isMapReady(), readyFirst);
        EXPECT_EQ(page->controller().camera().zoom(), 8.0);
        answer(reportWith(1, 0));
        if (!readyFirst) {
            EXPECT_EQ(page->controller().camera().zoom(), 8.0);
            page->show();
            ASSERT_TRUE(eventually([&] { return page->isMapReady(); }));
        }
        // The padded square fills the view inside the insets.
        const MapCamera& camera = page->controller().camera();
        EXPECT_NE(camera.zoom(), 8.0);
        const LatLngBounds box = cenc_map_fit::paddedBox(*reportWith(1, 0).bounds());
        const QPointF northWest = camera.latLngToScreen({box.north, box.west});
        const QPointF southEast = camera.latLngToScreen({box.south, box.east});
        // The insets are 28 pixels at the sides, 150 at the top and 160 at the bottom, which
        // leaves 844 by 390 of the 900 by 700 view. One pixel of slack covers rounding.
        EXPECT_GE(northWest.x(), 28 - 1);
        EXPECT_GE(northWest.y(), 150 - 1);
        EXPECT_LE(southEast.x(), 900 - 28 + 1);
        EXPECT_LE(southEast.y(), 700 - 160 + 1);
        // The four limits above would also pass for a camera zoomed far out, so the box must touch
        // the inset on at least one axis.
        EXPECT_TRUE(std::abs(northWest.y() - 150) < 1 || std::abs(northWest.x() - 28) < 1);
    }
}

TEST_F(CencIntensityMapPageTest, ResetDoesNothingBeforeAReportAndFindsTheEpicentreWithoutBounds) {
    const auto page = open();
    // Moves away first, so that a reset that did act would show in the latitude.
    page->controller().move({10, 10}, 5);
    press(*page, QStringLiteral("reset"));
    EXPECT_EQ(page->controller().camera().center().latitude, 10.0);

    // A report without polygons or stations has no bounds to fit, so the reset falls back to the
    // event's own latitude of 30 at zoom 9.
    answer(CencIntensityReport{.eventId = 7});
    page->controller().move({10, 10}, 5);
    press(*page, QStringLiteral("reset"));
    EXPECT_EQ(page->controller().camera().center().latitude, 30.0);
    EXPECT_EQ(page->controller().camera().zoom(), 9.0);
}

TEST_F(CencIntensityMapPageTest, ChipLegendLinkAndBannerFollowTheReport) {
    struct Case {
        const char* name;
        CencIntensityReport report;
        bool chip, legend, link, emptyBanner;
        const char* note;
    };
    const std::vector<Case> cases{
        {"areas and stations", reportWith(2, 2, QStringLiteral("结论")), true, true, true, false,
         "Station instrumental intensity · Data from CENC"},
        {"areas only", reportWith(2, 0), true, true, false, false,
         "Isoseismal lines from CENC intensity report (estimated)"},
        {"stations only", reportWith(0, 2), true, false, false, false, nullptr},
        {"empty", CencIntensityReport{.eventId = 7}, false, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = open();
        // While loading: the spinner in the chip's place.
        EXPECT_TRUE(has(*page, QStringLiteral("loading")));
        EXPECT_FALSE(has(*page, QStringLiteral("maxDegreeChip")));
        answer(c.report);
        EXPECT_FALSE(has(*page, QStringLiteral("loading")));
        EXPECT_EQ(has(*page, QStringLiteral("maxDegreeChip")), c.chip);
        EXPECT_EQ(has(*page, QStringLiteral("legend")), c.legend);
        EXPECT_EQ(has(*page, QStringLiteral("conclusionLink")), c.link);
        EXPECT_EQ(has(*page, QStringLiteral("banner")), c.emptyBanner);
        if (c.note != nullptr) {
            EXPECT_EQ(page->findChild<ClampedText*>(QStringLiteral("sourceNote"))->text(),
                      QString::fromUtf8(c.note));
        }
        // The epicentre first, then one badge per station.
        const MapLayerList markers = page->scene().layers(MapSlot::CencMarkers);
        ASSERT_EQ(markers.size(), 1);
        // The reference cast throws if the layer is of another type, which fails the test. Two
        // stations give three labels.
        EXPECT_EQ(dynamic_cast<const MarkerLayer&>(*markers.front()).accessibleLabels().size(),
                  1 + c.report.stations.size());
        // All contours share one layer, so two polygons still count as 1, and no polygons means no
        // layer.
        EXPECT_EQ(page->scene().layers(MapSlot::CencContours).size(),
                  c.report.polygons.isEmpty() ? 0 : 1);
    }
}

TEST_F(CencIntensityMapPageTest, AFailureKeepsTheEpicentreAndRetryForcesANewRead) {
    const auto page = open();
    EXPECT_FALSE(scripted->reports[0].force);
    scripted->reports[0].reply->fail(std::make_exception_ptr(std::runtime_error("binding")));
    settle();
    EXPECT_TRUE(page->hasFailed());
    ASSERT_TRUE(has(*page, QStringLiteral("banner")));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("message"))->text(),
              QStringLiteral("Failed to fetch intensity data. Only the epicenter is shown."));
    EXPECT_EQ(dynamic_cast<const MarkerLayer&>(*page->scene().layers(MapSlot::CencMarkers).front())
                  .accessibleLabels()
                  .size(),
              1);

    press(*page, QStringLiteral("action"));
    ASSERT_TRUE(eventually([&] { return scripted->reports.size() == 2; }));
    EXPECT_TRUE(scripted->reports[1].force);
    // The retry started its read without open(), so answer() has to be pointed at it by hand.
    lastRead = 1;
    answer(reportWith(1, 0));
    EXPECT_FALSE(page->hasFailed());
    EXPECT_TRUE(has(*page, QStringLiteral("legend")));
}

// The check is that resuming the read does not touch the destroyed page, so getting to the end is
// the result. The service must outlive the page for answer() to work here.
TEST_F(CencIntensityMapPageTest, AReplyAfterThePageClosedChangesNothing) {
    auto page = open();
    page.reset();
    answer(reportWith(1, 1));
    SUCCEED();
}

}  // namespace
}  // namespace varnek
