/*
 * Checks the text and numbers behind the moment tensor views: values with units, times, mechanism
 * labels and the weights of the decomposition bar. Missing values mostly read as a dash, but the
 * short time, the mechanism and the weights have answers of their own. Some results depend on the
 * interface language or the local time zone, so the tests set these through local objects first.
 */
#include <gtest/gtest.h>

#include "products/moment_tensor_solution.h"
#include "support/interface_language.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "ui/moment_tensor/moment_tensor_formats.h"

namespace varnek {
namespace {

namespace formats = moment_tensor_formats;
using std::nullopt;

TEST(MomentTensorFormats, NumbersRoundHalvesAwayFromZeroAndMissingReadsADash) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    struct Case {
        QString shown;
        const char* expected;
    };
    MomentTensorSolution moment;
    moment.m0 = 3.2;
    moment.m0Exponent = 19;
    MomentTensorSolution bareMoment;
    bareMoment.m0 = 3.2;
    MomentTensorSolution axes;
    axes.pValue = 1.5;
    axes.tValue = -2.25;
    axes.nValue = 0.75;
    axes.axisExponent = 18;
    MomentTensorSolution oneAxisMissing = axes;
    // With one axis missing, eigen gives a single dash for the whole row, unlike components, which
    // puts a dash just in the gap.
    oneAxisMissing.nValue.reset();
    // mtp stays unset and leaves a dash in sixth place, while mpp at 0 reads 0.00, so zero is not
    // taken for missing.
    MomentTensorSolution components;
    components.mrr = 1.234;
    components.mtt = -0.5;
    components.mpp = 0;
    components.mrt = 2;
    components.mrp = 3;
    // 5.25 is exact in binary, so rounding halves to even would give 5.2; the expected 5.3 and
    // -5.3 show halves moving away from zero on both sides.
    const std::vector<Case> cases{
        {formats::f1(5.25), "5.3"},
        {formats::f1(-5.25), "-5.3"},
        {formats::f1(nullopt), "—"},
        {formats::deg(35.5), "36°"},
        {formats::deg(nullopt), "—"},
        {formats::km(10), "10.0 km"},
        {formats::latLon(35.125, -139.5), "35.13°, -139.50°"},
        {formats::latLon(35.1, nullopt), "—"},
        {formats::pct(-7.5), "-8%"},
        {formats::pct(nullopt), "—"},
        {formats::m0(moment), "3.20 × 10^19 N·m"},
        {formats::m0(bareMoment), "3.20"},
        {formats::m0(MomentTensorSolution{}), "—"},
        {formats::eigen(axes), "1.50 / -2.25 / 0.75 ×10^18"},
        {formats::eigen(oneAxisMissing), "—"},
        {formats::axis(120.4, 35.6), "Azimuth 120° / Plunge 36°"},
        {formats::axis(120, nullopt), "—"},
        {formats::components(components), "1.23 / -0.50 / 0.00 / 2.00 / 3.00 / —"},
        {formats::shortTime(nullopt), "Time unknown"},
        {formats::fullTime(nullopt), "—"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    }
}

TEST(MomentTensorFormats, TimesAreLocalWithTheMarkOfTheInterfaceLanguage) {
    // In a POSIX zone string the sign is reversed, so JST-9 lies nine hours ahead of UTC. The
    // instant is 22:22:19 UTC on 18 June, hence the 19th in local time.
    testing::LocalTimeZone tokyo("JST-9");
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1'560'896'539'000, Qt::UTC);
    {
        // The block ends the life of the English setting before the Chinese one is made, so the
        // two do not overlap.
        testing::InterfaceLanguage english(QStringLiteral("en"));
        EXPECT_EQ(formats::fullTime(instant), QStringLiteral("2019-06-19 07:22:19 (local)"));
        EXPECT_EQ(formats::shortTime(instant), QStringLiteral("06-19 07:22 (local)"));
    }
    testing::InterfaceLanguage chinese(QStringLiteral("zh"));
    EXPECT_EQ(formats::shortTime(instant), QStringLiteral("06-19 07:22 (本地)"));
    EXPECT_EQ(formats::shortTime(nullopt), QStringLiteral("时间未知"));
    EXPECT_EQ(formats::axis(1, 2), QStringLiteral("方位 1° / 倾伏 2°"));
}

TEST(MomentTensorFormats, MechanismFromThePlungesInChineseInEveryLanguage) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    struct Case {
        std::optional<double> p;
        std::optional<double> t;
        const char* label;
    };
    // Both plunges at 25 still count as strike-slip, while a P plunge of 26 with a low T is
    // already oblique. One missing plunge is enough for 未知.
    for (const Case& c : std::vector<Case>{{60, 10, "正断型"},
                                           {10, 52, "逆冲型"},
                                           {25, 25, "走滑型"},
                                           {26, 5, "斜滑型"},
                                           {30, nullopt, "未知"}}) {
        EXPECT_EQ(formats::mechanismLabel(c.p, c.t), QString::fromUtf8(c.label))
            << c.p.value_or(-1) << " " << c.t.value_or(-1);
    }
}

TEST(MomentTensorFormats, DecompositionWeightsOrNothingToDraw) {
    using Weights = std::optional<std::array<int, 3>>;
    struct Case {
        std::optional<double> dc;
        std::optional<double> clvd;
        std::optional<double> iso;
        Weights weights;
    };
    // Weights are percentages times 100, cut off at 0 and 10000 and not rescaled to a common
    // total: 80, -20 and 5 become 8000, 0 and 500. When no weight is positive the result is empty,
    // so no bar with a zero total is drawn.
    const std::vector<Case> cases{
        {70, 20, 10, std::array{7000, 2000, 1000}},
        {nullopt, nullopt, nullopt, nullopt},
        {0, 0, 0, nullopt},
        {120, nullopt, nullopt, std::array{10000, 0, 0}},
        {80, -20, 5, std::array{8000, 0, 500}},
        // A positive sum whose every weight rounds to 0 leaves nothing to share the bar.
        {0.004, nullopt, nullopt, nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formats::decompositionWeights(c.dc, c.clvd, c.iso), c.weights)
            << c.dc.value_or(-1) << " " << c.clvd.value_or(-1);
    }
}

}  // namespace
}  // namespace varnek
