#include <gtest/gtest.h>

#include "cenc/cenc_page_fixture.h"
#include "clock/clock.h"
#include "map/kit/render/map_scene.h"
#include "services/feed/catalog_feed.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "ui/cenc/cenc_event_tile.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/cenc/cenc_intensity_page.h"
#include "ui/detail/segmented_control.h"

namespace varnek {
namespace {

using testing::eventually;

constexpr int kCencStandinViewMs = 60'000;

// Both catalogues and one intensity report through the real feed client and the stand-in.
class CencStandinViews : public testing::CencPageFixture {
protected:
    CencStandinViews()
        : CencPageFixture([this](std::unique_ptr<CatalogFeed>) {
              return std::make_unique<FeedCencService>(session.catalogFeed(), clock);
          }) {}

    testing::StandinServer standin;
    testing::StandinFeedSession session{standin, Clock::system()};
};

TEST_F(CencStandinViews, BothCataloguesAndAReport) {
    CencIntensityPage page(scope);
    const auto ids = [&page] {
        QList<qint64> ids;
        for (const CencEvent& event : page.events()) {
            ids.append(event.id);
        }
        return ids;
    };
    ASSERT_TRUE(eventually([&] { return !page.isLoading(); }, kCencStandinViewMs));
    // The China scope: the GCMT hypocentres in 15–55°N, 70–140°E, newest first.
    ASSERT_EQ(ids().size(), 47);
    EXPECT_EQ(ids().front(), 835);
    EXPECT_TRUE(ids().contains(728));  // off Yamagata, 2019-06-18
    Q_EMIT page.findChild<SegmentedControl*>()->picked(1);
    ASSERT_TRUE(eventually([&] { return !page.isLoading(); }, kCencStandinViewMs));
    // Worldwide: all 860 and the four USGS events; Nevada 2021 is the newest.
    ASSERT_EQ(ids().size(), 864);
    EXPECT_EQ(ids().front(), 904);

    CencIntensityMapPage map(scope, page.events().front());
    ASSERT_TRUE(eventually([&] { return !map.isLoading(); }, kCencStandinViewMs));
    ASSERT_TRUE(map.report().has_value());
    EXPECT_EQ(map.report()->polygons.size(), 6);
    EXPECT_EQ(map.report()->stations.size(), 329);
    // Contours up to MMI 3.5 (degree 4); the strongest station read MMI 4.5.
    EXPECT_EQ(map.report()->maxDegree(), 5);
    EXPECT_EQ(map.scene().layers(MapSlot::CencContours).size(), 1);
}

}  // namespace
}  // namespace varnek
