/*
 * Checks that copyWith keeps the current value for whatever is not given: zoom 7.5 alone leaves
 * the centre at 116.0, 32.0.
 */
#include <gtest/gtest.h>

#include "models/viewport.h"

namespace varnek {
namespace {

TEST(Viewport, CopyWithReplacesOnlyWhatIsGiven) {
    const Viewport start{116.0, 32.0, 5.0};
    EXPECT_EQ(start.copyWith({}), start);
    EXPECT_EQ(start.copyWith({.zoom = 7.5}), (Viewport{116.0, 32.0, 7.5}));
    EXPECT_EQ(start.copyWith({.centerLon = 139.7, .centerLat = 35.7}),
              (Viewport{139.7, 35.7, 5.0}));
}

}  // namespace
}  // namespace varnek
