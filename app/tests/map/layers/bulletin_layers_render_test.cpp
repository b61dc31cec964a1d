/*
 * Renders three map layers together from the shipped geodata and checks the resulting pixels:
 * plain land, warning areas blended over it, and coastlines under a tsunami threat. The bulletins
 * are put into their providers first, then the layers are built on the shared scene. The image is
 * taken only when all three report ready, since their data arrives later than their construction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hazard/tsunami_palette.h"
#include "live_layers_fixture.h"
#include "map/layers/bulletins/jma_gis_warning_layers.h"
#include "map/layers/bulletins/noaa_tsunami_geo.h"
#include "map/layers/bulletins/noaa_tsunami_layers.h"
#include "map/static_base_layers.h"
#include "map/static_layers.h"
#include "state/sources/bulletin_providers.h"
#include "support/eventually.h"

namespace varnek {
namespace {

// The shipped land, JMA areas and NOAA coasts under an early warning for two
// Miyagi areas and a NOAA threat for Japan and the Philippines.
class BulletinLayersRenderTest : public testing::LiveLayersFixture {
protected:
    BulletinLayersRenderTest() {
        controller.setViewSize(QSizeF(960, 540), 1.0);
        controller.move({38.3, 140.9}, 8);
    }

    QPointF screenOf(const LatLng& point) const {
        return controller.camera().latLngToScreen(point);
    }

    // Declared in the fixture so that both outlive the layers, which a test creates as locals and
    // which refer to them.
    StaticLayers land{asset_paths::assetsDir()};
    NoaaTsunamiGeo coasts{asset_paths::assetsDir()};
};

TEST_F(BulletinLayersRenderTest, WarningAreasBlendOverLandAndThreatenedCoastsTakeTheThreatColour) {
    JmaXmlReport warning;
    warning.title = QStringLiteral("緊急地震速報（警報）");
    warning.infoKind = QStringLiteral("緊急地震速報");
    warning.eventId = QStringLiteral("20240101000000");
    warning.reportTime = QStringLiteral("2024-01-01T09:00:05+09:00");
    warning.areaCodes = {QStringLiteral("220"), QStringLiteral("221")};
    scope.read(jmaXmlReportsProvider).setAll({warning});
    NoaaTsunamiMessage threat;
    threat.level = NoaaLevel::threat;
    threat.issuedAt = QDateTime::fromMSecsSinceEpoch(testing::kInstantMs, Qt::UTC);
    threat.countries = {QStringLiteral("JAPAN"), QStringLiteral("PHILIPPINES")};
    scope.read(noaaTsunamiProvider).setAll({threat});

    StaticBaseLayers base(context(), land, false, {});
    JmaGisWarningLayers areas(context());
    NoaaTsunamiLayers noaa(context(), &coasts);
    land.ensureLoaded();
    // Rendering earlier could catch a scene with a layer still missing, and the pixel checks would
    // then fail by chance.
    ASSERT_TRUE(testing::eventually(
        [&] { return base.isReady() && areas.isReady() && noaa.isReady(); }, testing::kSlowWorkMs));
    const QImage image = render();

    // Wakuya (northern Miyagi) under the amber fill; Yamagata city, inland
    // and named by no bulletin, plain land.
    const QColor landFill = pixelAt(image, screenOf({38.25, 140.34}));
    EXPECT_EQ(landFill.rgb(), QColor(0x3C, 0x3C, 0x3C).rgb()) << landFill.name().toStdString();
    // fromRgba keeps the alpha of 0x88, which is 136; building the colour from a plain QRgb would
    // make it opaque.
    const QColor fill = QColor::fromRgba(0x88FFB300);
    // Source-over blending for one channel. Red over the land is (255 * 136 + 60 * 119) / 255 =
    // 164, and blue is 28; the tolerance of 3 allows for rounding in the painter.
    const auto blended = [&](int over, int colour) {
        return (colour * fill.alpha() + over * (255 - fill.alpha())) / 255;
    };
    const QColor area = pixelAt(image, screenOf({38.54, 141.13}));
    EXPECT_NEAR(area.red(), blended(0x3C, 0xFF), 3) << area.name().toStdString();
    EXPECT_NEAR(area.green(), blended(0x3C, 0xB3), 3);
    EXPECT_NEAR(area.blue(), blended(0x3C, 0x00), 3);

    const std::optional<NoaaCountryGeo> japan = coasts.countryFor(QStringLiteral("JAPAN"));
    ASSERT_TRUE(japan);
    int onCoast = 0;
    int inView = 0;
    for (const QList<LatLng>& line : japan->lines) {
        for (const LatLng& point : line) {
            const QPointF at = screenOf(point);
            // Points outside the image, or within 10 px of its edge, are skipped, because there
            // may be no full stroke to read there.
            if (!QRectF(10, 10, 940, 520).contains(at)) {
                continue;
            }
            ++inView;
            onCoast += pixelAt(image, at).rgb() == tsunami_palette::tsunamiAccentForRank(3).rgb();
        }
    }
    // Without a minimum the comparison below would also hold for 0 of 0 points, with no coast in
    // view at all.
    EXPECT_GT(inView, 20);
    EXPECT_EQ(onCoast, inView);
}

}  // namespace
}  // namespace varnek
