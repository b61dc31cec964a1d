/*
 * Checks how BeachballTensor is built from a nodal plane or from catalogue components, how an axis
 * is projected onto the plotting plane, and how tensors compare and hash. Both builders must
 * arrive at the same six east-north-up components, so one table of mechanisms serves for both.
 * Computed values are compared within kTolerance, and exact equality is used where rounding or
 * signed zeros matter.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <array>
#include <cmath>
#include <limits>

#include "products/beachball_tensor.h"

namespace varnek {
namespace {

using Components = std::array<double, 6>;

// The expected values carry twelve decimals, so their own rounding stays far below this.
constexpr double kTolerance = 1e-9;

// The checks are not fatal, so one run reports every component that is off, with its index.
void expectComponents(const BeachballTensor& tensor, const Components& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(tensor.components[i], expected[i], kTolerance) << "component " << i;
    }
}

// Expected values come from Aki & Richards' double-couple formulas (x north,
// y east, z down), turned into east-north-up and into the catalogues' r, t, p
// components by a separate script, not by the code under test.
struct Mechanism {
    const char* name;
    // Strike, dip and rake, in degrees.
    BeachballTensor::NodalPlane plane;
    // In the order ee, nn, uu, en, eu, nu, the same as BeachballTensor::components.
    Components eastNorthUp;
    // The same mechanism with r up, t south and p east. Turning t to north flips the sign of the
    // components that contain t once, mrt and mtp.
    BeachballTensor::Cmt cmt;
};

// The diagonal of a double couple sums to zero, which is a quick check for new rows. For the
// thrust striking 120 with dip 30, uu is sin 60 = 0.866; ee takes -0.866 * cos²120 = -0.2165 and
// nn takes -0.866 * sin²120 = -0.6495.
const Mechanism kMechanisms[] = {
    {"strike-slip, vertical plane striking north",
     {0, 90, 0},
     {0, 0, 0, 1, 0, 0},
     {.mrr = 0, .mtt = 0, .mpp = 0, .mrt = 0, .mrp = 0, .mtp = -1}},
    {"pure thrust on a 45 degree plane",
     {0, 45, 90},
     {-1, 0, 1, 0, 0, 0},
     {.mrr = 1, .mtt = 0, .mpp = -1, .mrt = 0, .mrp = 0, .mtp = 0}},
    {"pure normal on a 45 degree plane",
     {0, 45, -90},
     {1, 0, -1, 0, 0, 0},
     {.mrr = -1, .mtt = 0, .mpp = 1, .mrt = 0, .mrp = 0, .mtp = 0}},
    {"shallow thrust striking 120",
     {120, 30, 90},
     {-0.216506350946, -0.649519052838, 0.866025403784, -0.375, 0.25, 0.433012701892},
     {.mrr = 0.866025403784,
      .mtt = -0.649519052838,
      .mpp = -0.216506350946,
      .mrt = -0.433012701892,
      .mrp = 0.25,
      .mtp = 0.375}},
    {"oblique reverse",
     {45, 70, 30},
     {0.653100778928, -0.974494583771, 0.321393804843, 0.160696902422, 0.480281318435,
      -0.061393901984},
     {.mrr = 0.321393804843,
      .mtt = -0.974494583771,
      .mpp = 0.653100778928,
      .mrt = 0.061393901984,
      .mrp = 0.480281318435,
      .mtp = -0.160696902422}},
    {"oblique normal",
     {300, 25, -140},
     {0.403471818716, 0.088932057790, -0.492403876506, 0.375089318472, 0.807845182838,
      0.010684813295},
     {.mrr = -0.492403876506,
      .mtt = 0.088932057790,
      .mpp = 0.403471818716,
      .mrt = -0.010684813295,
      .mrp = 0.807845182838,
      .mtp = -0.375089318472}},
};

TEST(BeachballTensor, NodalPlanesGiveTheTextbookDoubleCouples) {
    for (const Mechanism& mechanism : kMechanisms) {
        SCOPED_TRACE(mechanism.name);
        expectComponents(BeachballTensor::fromNodalPlane(mechanism.plane), mechanism.eastNorthUp);
        // The catalogue's components of the same mechanism give the same tensor.
        expectComponents(BeachballTensor::fromCmt(mechanism.cmt), mechanism.eastNorthUp);
    }
}

TEST(BeachballTensor, VerticalNorthStrikingPlaneKeepsTheRoundingOfCos90) {
    const BeachballTensor tensor = BeachballTensor::fromNodalPlane({0, 90, 0});
    EXPECT_EQ(tensor.components[3], 1.0);
    // M_PI / 2 is not exactly 90 degrees, so its cosine is about 6e-17. The tensor must keep this
    // tiny positive value and not snap it to zero, hence the exact comparison.
    EXPECT_EQ(tensor.components[5], std::cos(M_PI / 2));
    EXPECT_GT(tensor.components[5], 0.0);
    EXPECT_LT(tensor.components[5], 1e-15);
}

TEST(BeachballTensor, CmtComponentsMoveToEastNorthUp) {
    EXPECT_EQ(BeachballTensor::fromCmt({.mrr = 1}).components, (Components{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(BeachballTensor::fromCmt({.mtp = 1}).components[3], -1.0);
    // Six different values expose any swap or sign error: ee = mpp = 3, nn = mtt = 2, uu = mrr =
    // 1, en = -mtp = -6, eu = mrp = 5, nu = -mrt = -4.
    EXPECT_EQ(BeachballTensor::fromCmt({1, 2, 3, 4, 5, 6}).components,
              (Components{3, 2, 1, -6, 5, -4}));
}

TEST(BeachballTensor, AxesProjectOntoTheLowerHemisphere) {
    struct Case {
        double azimuth;
        double plunge;
        double x;
        // Grows downwards as on a screen: azimuth 0 points to negative y, and 180 gives y = 1.
        double y;
    };
    // Lambert equal-area: r = sqrt(2) sin(45 degrees - plunge / 2), from a separate script.
    const Case cases[] = {
        {0, 90, 0, 0},
        {90, 0, 1, 0},
        {180, 0, 0, 1},
        {30, 40, 0.29883623873011977, -0.51759954862334989},
        {225, 10, -0.64278760968653925, 0.64278760968653947},
        {315, 60, -0.25881904510252085, -0.25881904510252074},
    };
    // For azimuth 30 and plunge 40, r = sqrt(2) * sin 25 = 0.5977, so x = r * sin 30 = 0.2988 and
    // y = -r * cos 30 = -0.5176.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.azimuth << "/" << c.plunge);
        const std::optional<QPointF> point = BeachballTensor::axisToPlane(c.azimuth, c.plunge);
        ASSERT_TRUE(point.has_value());
        EXPECT_NEAR(point->x(), c.x, kTolerance);
        EXPECT_NEAR(point->y(), c.y, kTolerance);
    }
    // An axis pointing upwards is refused, not mirrored. Only a plunge below zero by a rounding
    // error still counts as horizontal.
    EXPECT_EQ(BeachballTensor::axisToPlane(0, -10), std::nullopt);
    EXPECT_TRUE(BeachballTensor::axisToPlane(0, -1e-12).has_value());  // still horizontal
    EXPECT_EQ(BeachballTensor::axisToPlane(0, std::numeric_limits<double>::quiet_NaN()),
              std::nullopt);
}

TEST(BeachballTensor, EqualityAndHashFollowTheComponents) {
    const BeachballTensor a{{1, 2, 3, 4, 5, 0.0}};
    const BeachballTensor negativeZero{{1, 2, 3, 4, 5, -0.0}};
    EXPECT_EQ(a, negativeZero);
    // 0.0 and -0.0 are equal but differ in their bits, so a hash over the raw bytes would break
    // the rule that equal keys have equal hashes.
    EXPECT_EQ(qHash(a), qHash(negativeZero));
    EXPECT_NE(a, (BeachballTensor{{1, 2, 3, 4, 5, 6}}));

    const BeachballTensor withNaN{{1, 2, 3, 4, 5, std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_NE(withNaN, withNaN);

    // The first two entries are equal and collapse into one, which leaves two.
    QSet<BeachballTensor> set{a, negativeZero, BeachballTensor::fromCmt({.mrr = 1})};
    EXPECT_EQ(set.size(), 2);
}

}  // namespace
}  // namespace varnek
