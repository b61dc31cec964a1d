/*
 * Checks what a telegram turns into when it is drilled: an earthquake, a tsunami alert, a bulletin
 * or nothing. The first tests read the earthquake part alone through drillOf, with made-up
 * telegrams and one official sample. The last goes through parse, where the category of the sample
 * chooses which effect is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drill_fixture.h"
#include "io/format_error.h"
#include "services/drills/jmaxml_drill_effects.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"

namespace varnek {
namespace {

// Empty when the telegram yields no drill, which the tests tell apart from a drill with fallback
// values.
std::optional<EarthquakeDrill> drillOf(const QByteArray& telegram) {
    return JmaXmlDrillEffects::earthquakeOf(QString::fromUtf8(telegram));
}

// The third number is a height in metres and its size becomes the depth in kilometres: -10000
// gives 10, and -900000 would give 900 but is capped at 700. A latitude beyond 90, a longitude
// beyond 180 or a missing longitude gives no drill at all, unlike a missing height.
TEST(JmaXmlDrillEffects, ReadsTheHypocentreAsIso6709) {
    const struct {
        const char* coordinate;
        std::optional<double> depthKm;  // none: no drill
    } cases[] = {
        {"+38.1+142.9-10000/", 10.0},
        {"+38.1+142.9/", 10.0},  // no height: 10 km
        {"+38.1+142.9-900000/", 700.0},
        {"-17.2+178.6+3000/", 3.0},  // the depth is the height's size
        {"+38.1+142.9+0/", 0.0},
        {"+95.0+142.9-10000/", std::nullopt},
        {"+38.1-181.0/", std::nullopt},
        {"+38.1/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordinate);
        const std::optional<EarthquakeDrill> drill =
            drillOf(testing::quakeTelegram(QString::fromUtf8(c.coordinate)));
        ASSERT_EQ(drill.has_value(), c.depthKm.has_value());
        if (drill) {
            EXPECT_DOUBLE_EQ(drill->depthKm, *c.depthKm);
        }
    }
    // The sign of a southern latitude has to survive, as the loop above compares depths only.
    const std::optional<EarthquakeDrill> south = drillOf(testing::quakeTelegram("-17.2+178.6/"));
    ASSERT_TRUE(south);
    EXPECT_DOUBLE_EQ(south->latitude, -17.2);
    EXPECT_DOUBLE_EQ(south->longitude, 178.6);
}

// A magnitude that is not a finite number becomes 5.0, and blanks around a number are ignored. NaN
// and Infinity are listed because a number parser may accept them, and they must not reach the
// drill.
TEST(JmaXmlDrillEffects, MagnitudeAndNameFallBack) {
    const struct {
        const char* magnitude;
        double expected;
    } cases[] = {{"7.3", 7.3},      {" 6 ", 6.0},  {"NaN", 5.0},
                 {"Infinity", 5.0}, {"不明", 5.0}, {"", 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magnitude);
        const auto drill =
            drillOf(testing::quakeTelegram("+38.1+142.9/", QString::fromUtf8(c.magnitude)));
        ASSERT_TRUE(drill);
        EXPECT_DOUBLE_EQ(drill->magnitude, c.expected);
        EXPECT_EQ(drill->name, QStringLiteral("宮城県沖"));
    }
    // Without a Name element the drill takes a fixed name instead of an empty one.
    const auto unnamed = drillOf(testing::quakeTelegram("+38.1+142.9/", "6", QString()));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name, QStringLiteral("JMA XML 演练"));
}

// The fallback to 5.0 must also hold for a real telegram, and must leave its position and place
// name intact.
TEST(JmaXmlDrillEffects, TheOfficialTelegramWithAnOpenMagnitudeDrillsAtFive) {
    const auto drill = drillOf(testing::jmaXmlSample(QStringLiteral("32-39_11_05")));
    ASSERT_TRUE(drill);
    EXPECT_DOUBLE_EQ(drill->latitude, 38.0);
    EXPECT_DOUBLE_EQ(drill->longitude, 142.9);
    EXPECT_DOUBLE_EQ(drill->depthKm, 10.0);
    EXPECT_DOUBLE_EQ(drill->magnitude, 5.0);
    EXPECT_EQ(drill->name, QStringLiteral("三陸沖"));
}

TEST(JmaXmlDrillEffects, EachCategoryReadsOnlyItsOwnEffect) {
    testing::VirtualClock clock;
    const QString quake = QString::fromUtf8(testing::quakeTelegram("+38.1+142.9/"));
    const QString volcano = QString::fromUtf8(testing::volcanoTelegram());
    const QString tsunami = QString::fromUtf8(testing::jmaXmlSample(QStringLiteral("32-39_11_02")));
    // Only category and text vary between the calls; the other sample fields are filler.
    auto effects = [&](JmaXmlSampleCategory category, const QString& xml) {
        return JmaXmlDrillEffects::parse({"x.xml", "x", "", "", category}, xml, clock);
    };
    EXPECT_TRUE(effects(JmaXmlSampleCategory::earthquake, quake).earthquake);
    const JmaXmlDrillEffects fromVolcano = effects(JmaXmlSampleCategory::volcano, volcano);
    ASSERT_TRUE(fromVolcano.report);
    EXPECT_EQ(fromVolcano.report->category, JmaXmlReportCategory::volcano);
    const JmaXmlDrillEffects fromTsunami = effects(JmaXmlSampleCategory::tsunami, tsunami);
    ASSERT_TRUE(fromTsunami.tsunami);
    // The tsunami sample must yield its alert alone, with no earthquake or bulletin beside it.
    EXPECT_FALSE(fromTsunami.earthquake || fromTsunami.report);
    // A quake telegram filed elsewhere injects nothing.
    for (const auto category : {JmaXmlSampleCategory::weather, JmaXmlSampleCategory::other}) {
        const JmaXmlDrillEffects none = effects(category, quake);
        EXPECT_FALSE(none.earthquake || none.tsunami || none.report);
    }
    // Broken XML throws, so a caller can tell it from a readable telegram that has no effect.
    EXPECT_THROW(effects(JmaXmlSampleCategory::earthquake, QStringLiteral("<Report><")),
                 FormatError);
}

}  // namespace
}  // namespace varnek
