/*
 * Checks the lists of intensity thresholds offered to the user and the lookup that maps a stored
 * number to an entry. A value that is not in a list falls to the nearest entry, with ties going to
 * the earlier one, so old or odd values still select something. The filter list extends the sound
 * list, and each entry can name an icon.
 */
#include <gtest/gtest.h>

#include "hazard/shindo_choice.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(ShindoChoice, NearestChoiceTakesTheEarlierOfEquallyNearOnes) {
    struct Case {
        double value;
        double expected;
    };
    // Values outside the list land on its ends, 0.0 on 1.0 and 9.0 on 6.5.
    const Case cases[] = {
        {4.75, 4.5},  // 4.5 and 5.0 are equally near
        {1.5, 1.0},  {0.0, 1.0}, {9.0, 6.5}, {5.2, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(nearestShindoChoice(kShindoChoices, c.value).value, c.expected);
    }
    EXPECT_EQ(nearestShindoChoice(kShindoChoices, 4.75).label, u"震度 5 弱");

    // An empty list gives a default entry with value 0 and no label, so callers need no check
    // beforehand.
    const ShindoChoice none = nearestShindoChoice({}, 3.0);
    EXPECT_EQ(none.value, 0.0);
    EXPECT_TRUE(none.label.isEmpty());
}

TEST(ShindoChoice, ChoiceOfPrefersTheExactValue) {
    // -3.0 and -1.0 are equally near; the earlier one wins as in every tie.
    EXPECT_EQ(shindoChoiceOf(kShindoFilterChoices, -2.0).value, -3.0);
    // -1.5 is 0.5 away from -1.0 but 1.5 away from -3.0, so no tie arises here.
    EXPECT_EQ(shindoChoiceOf(kShindoFilterChoices, -1.5).value, -1.0);
    EXPECT_EQ(shindoChoiceOf(kShindoFilterChoices, -3.0).label, u"全部显示");
    EXPECT_EQ(shindoChoiceOf(kShindoFilterChoices, 0.0).label, u"震度 0 以上");
    EXPECT_EQ(shindoChoiceOf(kShindoChoices, 5.5).label, u"震度 6 弱");
    EXPECT_EQ(shindoChoiceOf({}, 5.5).value, 0.0);
}

TEST(ShindoChoice, FilterListIsTheThreeLowThresholdsThenTheSoundList) {
    // The assertion on the length stops the test before the indexing below, which relies on the
    // sound list starting at position 3.
    ASSERT_EQ(kShindoFilterChoices.size(), 12U);
    EXPECT_EQ(kShindoFilterChoices[1].label, u"震度 -1 以上");
    for (std::size_t i = 0; i < kShindoChoices.size(); ++i) {
        EXPECT_EQ(kShindoFilterChoices[i + 3].label, kShindoChoices[i].label);
        EXPECT_EQ(kShindoFilterChoices[i + 3].value, kShindoChoices[i].value);
    }
}

TEST(ShindoChoice, IconNameFollowsThePaletteLadderFromMinusHalf) {
    struct Case {
        double value;
        const char16_t* code;  // null: no icon
    };
    const Case cases[] = {
        {-3.0, nullptr}, {-1.0, nullptr}, {-0.5, u"1-"}, {0.0, u"1-"},
        {1.0, u"1"},     {4.5, u"5-"},    {5.0, u"5+"},  {6.5, u"7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The choice is a temporary that is gone after this statement, so the returned view must
        // point to storage that outlives it.
        const std::optional<QStringView> icon = ShindoChoice{c.value, u""}.iconName();
        if (c.code == nullptr) {
            EXPECT_FALSE(icon.has_value());
        } else {
            ASSERT_TRUE(icon.has_value());
            EXPECT_EQ(*icon, QStringView(c.code));
        }
    }
}

TEST(ShindoChoice, EqualityIgnoresTheLabelAndTextShowsBoth) {
    // Equality looks at the value alone, so entries still match when their labels differ, for
    // example after rewording.
    EXPECT_EQ((ShindoChoice{4.5, u"a"}), (ShindoChoice{4.5, u"b"}));
    EXPECT_NE((ShindoChoice{4.5, u"a"}), (ShindoChoice{5.0, u"a"}));
    EXPECT_EQ(kShindoChoices[4].toString(), QString::fromUtf8("ShindoChoice(4.5, 震度 5 弱)"));
    EXPECT_EQ(kShindoChoices[0].toString(), QString::fromUtf8("ShindoChoice(1.0, 震度 1)"));
    EXPECT_EQ(kShindoFilterChoices[0].toString(),
              QString::fromUtf8("ShindoChoice(-3.0, 全部显示)"));
}

}  // namespace
}  // namespace varnek
