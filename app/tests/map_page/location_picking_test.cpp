/*
 * Checks what picking a place on the map writes to the settings: coordinates as text with four
 * decimals, and the name of a nearby city when the city list can give one. The first two tests
 * call onLocationPicked() on the state directly; the third sends a mouse click to the map widget,
 * so the path from widget to settings is covered too. The fixture's city list starts out as
 * loading, so a test that needs names publishes a list first.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "map/kit/projection/map_camera.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/map_view.h"
#include "map_page/map_page_fixture.h"
#include "session/home_screen_state.h"
#include "support/qt_printers.h"
#include "ui/map_page/map_page.h"

namespace varnek {
namespace {

using testing::MapPageTest;

TEST_F(MapPageTest, APickStoresFourDecimalsKeepsAnUnknownPlaceNameAndReopensTheSettings) {
    updateSettings([](Settings& s) { s.localName = QStringLiteral("老家"); });
    state->startPicking();
    int rebuilds = 0;
    // Connected after startPicking(), so the count covers the pick alone and shows its changes
    // arriving as one layout update.
    QObject::connect(state.get(), &HomeScreenState::layoutChanged, [&rebuilds] { ++rebuilds; });

    // The city list is still loading: the old name stays.
    state->onLocationPicked({35.681236, 139.767125 + 20});
    EXPECT_EQ(settings().localLat, QStringLiteral("35.6812"));
    EXPECT_EQ(settings().localLon, QStringLiteral("159.7671"));
    EXPECT_EQ(settings().localName, QStringLiteral("老家"));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(state->picking());
    EXPECT_TRUE(state->settingsOpen());
    // The settings in memory have changed by now, but the file may follow later, so this waits for
    // the new longitude to show up there.
    const QJsonObject file =
        settingsFileOnce(QStringLiteral("localLon"), QStringLiteral("159.7671"));
    EXPECT_EQ(file.value(QStringLiteral("localLat")), QStringLiteral("35.6812"));
    EXPECT_EQ(file.value(QStringLiteral("localName")), QStringLiteral("老家"));

    struct Case {
        LatLng point;
        const char* lat;
        const char* lon;
    };
    // The values are rounded, not cut: -33.86786 becomes -33.8679. 179.99996 rounds up to 180.0000
    // and is not wrapped to -180. These picks are stored although picking has already ended.
    for (const Case& c : {Case{{35.681236, 139.767125}, "35.6812", "139.7671"},
                          Case{{-33.86786, -151.20732}, "-33.8679", "-151.2073"},
                          Case{{0.00004, 179.99996}, "0.0000", "180.0000"}}) {
        SCOPED_TRACE(c.lat);
        state->onLocationPicked(c.point);
        EXPECT_EQ(settings().localLat, QString::fromLatin1(c.lat));
        EXPECT_EQ(settings().localLon, QString::fromLatin1(c.lon));
    }
}

TEST_F(MapPageTest, APickNextToACityTakesItsNameOnceTheListHasLoaded) {
    updateSettings([](Settings& s) { s.localName = QStringLiteral("老家"); });
    const LatLng nearTokyo{35.681236, 139.767125};
    state->startPicking();
    state->onLocationPicked(nearTokyo);
    EXPECT_EQ(settings().localName, QStringLiteral("老家")) << "the list is still loading";

    scope.read(cityCatalogProvider)
        .setState(AsyncValue<CityCatalog>{.error = QStringLiteral("cities.json: unreadable")});
    state->onLocationPicked(nearTokyo);
    EXPECT_EQ(settings().localName, QStringLiteral("老家")) << "the list failed";

    scope.read(cityCatalogProvider)
        .setState(AsyncValue<CityCatalog>{.value = CityCatalog::parse(
                                              R"({"cities": [["东京", 35.6895, 139.6917, 0, 1],
                                                             ["大阪", 34.6937, 135.5023, 0, 1]]})")});
    struct Case {
        LatLng point;
        const char* guess;
        const char* stored;
    };
    // The order matters, since the settings carry over from case to case: the open sea case finds
    // no city and keeps the 大阪 stored just before it, while its coordinates are still taken.
    for (const Case& c : {Case{nearTokyo, "东京", "东京"}, Case{{34.6, 135.4}, "大阪", "大阪"},
                          Case{{30.0, 170.0}, "", "大阪"} /* open sea: the last name stays */}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(state->guessPlaceName(c.point), QString::fromUtf8(c.guess));
        state->onLocationPicked(c.point);
        EXPECT_EQ(settings().localName, QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(settings().localLon, QStringLiteral("170.0000"));
}

TEST_F(MapPageTest, ATapOnTheMapWhilePickingStoresThePointAndBringsTheCardBack) {
    MapPage& mapPage = openPage();
    state->startPicking();
    ASSERT_TRUE(mapPage.map().pickMode());
    ASSERT_EQ(mapPage.localStationCard(), nullptr);

    MapWidget& map = mapPage.map().mapWidget();
    const LatLng target{34.5, 135.5};
    mapPage.map().controller().move(target, 7.0);
    // Taken after the move, as the screen position of the target depends on the camera.
    const QPointF at = mapPage.map().controller().camera().latLngToScreen(target);
    clock.advance(400);  // never the second tap of a double tap
    // The second value is what is still held down after the event, so the release has no button
    // while the press has the left one.
    for (const auto& [type, buttons] :
         {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, map.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &event);
    }
    QCoreApplication::processEvents();

    // The click goes through screen coordinates and back, so the result is near the target, not
    // equal to it.
    EXPECT_NEAR(settings().localLat.toDouble(), target.latitude, 0.01);
    EXPECT_NEAR(settings().localLon.toDouble(), target.longitude, 0.01);
    EXPECT_EQ(settings().localLat.section(QLatin1Char('.'), 1).size(), 4);
    EXPECT_FALSE(mapPage.map().pickMode());
    EXPECT_TRUE(state->settingsOpen());
    EXPECT_NE(mapPage.localStationCard(), nullptr) << "the card comes back after the pick";
}

}  // namespace
}  // namespace varnek
