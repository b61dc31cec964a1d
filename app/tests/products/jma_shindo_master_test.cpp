/*
 * Checks that the master data's period texts become dates, with 1 January 1919 used for an
 * unreadable start and the clock's present moment for an empty end.
 */
#include <gtest/gtest.h>

#include "products/jma/jma_shindo_master.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

TEST(JmaShindoMaster, PeriodDatesWithFallbacks) {
    testing::VirtualClock clock;
    const JmaShindoMaster master{.periodStart = u"1922-01-01"_s,
                                 .periodEnd = u"2024-05-31T23:59:00"_s};
    EXPECT_EQ(master.firstDate(), QDateTime(QDate(1922, 1, 1), QTime(0, 0)));
    EXPECT_EQ(master.lastDate(clock), QDateTime(QDate(2024, 5, 31), QTime(23, 59)));

    const JmaShindoMaster unreadable{.periodStart = u"昭和"_s, .periodEnd = {}};
    EXPECT_EQ(unreadable.firstDate(), QDateTime(QDate(1919, 1, 1), QTime(0, 0)));
    // Comparing epoch milliseconds keeps the check independent of the returned value's zone.
    EXPECT_EQ(unreadable.lastDate(clock).toMSecsSinceEpoch(), clock.nowMs());
}

}  // namespace
}  // namespace varnek
