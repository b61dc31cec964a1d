/*
 * Covers the time sources that other tests rely on: a virtual clock moved by hand, and the
 * conversion between epoch milliseconds and ISO text. Timers and sleeps on the virtual clock move
 * only when advance() is called, which makes every due instant exact. The ISO tests check fixed
 * values first, then compare parse() with format() and with QDateTime over many texts.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QDateTime>

#include "clock/iso_time.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

TEST(VirtualClock, FiresTimersInDueOrderAtTheirOwnInstants) {
    testing::VirtualClock clock(1'000);
    std::vector<std::pair<char, qint64>> fired;
    auto repeating = clock.createTimer();
    auto once = clock.createTimer();
    once->setSingleShot(true);
    QObject::connect(repeating.get(), &ClockTimer::timeout,
                     [&] { fired.emplace_back('r', clock.nowMs()); });
    QObject::connect(once.get(), &ClockTimer::timeout,
                     [&] { fired.emplace_back('o', clock.nowMs()); });
    repeating->start(300);
    once->start(450);

    // One call crosses several due times. Starting at 1,000, the repeating timer is due at 1,300,
    // 1,600 and 1,900, and the single shot at 1,450. Each slot must see its own instant in
    // nowMs(), not the final 2,000.
    clock.advance(1'000);

    const std::vector<std::pair<char, qint64>> expected{
        {'r', 1'300}, {'o', 1'450}, {'r', 1'600}, {'r', 1'900}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs(), 2'000);
    EXPECT_TRUE(repeating->isActive());
    EXPECT_FALSE(once->isActive());
}

// Both references are used after the suspension, so the clock and the flag must outlive the task.
QCoro::Task<void> sleepThenMark(Clock& clock, qint64 ms, bool& done) {
    co_await clock.sleep(ms);
    done = true;
}

TEST(VirtualClock, SleepCompletesOnlyAfterItsTime) {
    testing::VirtualClock clock;
    bool done = false;
    // The coroutine runs at once up to its co_await, so the sleep is already counting before the
    // first advance.
    auto task = sleepThenMark(clock, 5'000, done);
    clock.advance(4'999);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
}

TEST(VirtualClock, TellsHowLongUntilTheNextArmedTimer) {
    testing::VirtualClock clock;
    EXPECT_EQ(clock.msToNextTimer(), std::nullopt);
    auto late = clock.createTimer();
    auto soon = clock.createTimer();
    auto stopped = clock.createTimer();
    late->start(900);
    soon->start(400);
    stopped->start(100);
    stopped->stop();
    EXPECT_EQ(clock.msToNextTimer(), 400);
    // The list is sorted by remaining time, not by creation order, and leaves out the stopped
    // timer.
    EXPECT_EQ(clock.msToArmedTimers(), (std::vector<qint64>{400, 900}));
    clock.advance(399);
    EXPECT_EQ(clock.msToNextTimer(), 1);
    // Destroying a timer disarms it. After 399 ms the one set for 900 has 501 left.
    soon.reset();
    EXPECT_EQ(clock.msToNextTimer(), 501);
    late->stop();
    EXPECT_EQ(clock.msToNextTimer(), std::nullopt);
}

TEST(VirtualClock, WallJumpLeavesMonotonicTimeAlone) {
    testing::VirtualClock clock(10'000);
    clock.advance(500);
    // Setting the wall time back to zero must not touch the 500 ms of monotonic time already
    // counted.
    clock.setWallMs(0);
    EXPECT_EQ(clock.nowMs(), 0);
    EXPECT_EQ(clock.monotonicMs(), 500);
}

TEST(IsoTime, FormatsUtcWithMillisecondsAndReadsOffsets) {
    EXPECT_EQ(iso_time::format(0), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(iso_time::format(1'704'067'200'123), QStringLiteral("2024-01-01T00:00:00.123Z"));

    struct Case {
        const char* text;
        std::optional<qint64> ms;
    };
    // 09:00 at +09:00 is midnight UTC, and the fraction ".5" means 500 ms, not 5. Text that cannot
    // be read gives nullopt rather than zero, which is a valid instant.
    const Case cases[] = {
        {"2024-01-01T00:00:00.123Z", 1'704'067'200'123},
        {"2024-01-01T09:00:00+09:00", 1'704'067'200'000},
        {"2024-01-01 09:00:00.5+09:00", 1'704'067'200'500},
        {"not a time", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iso_time::parse(QString::fromUtf8(c.text)), c.ms);
    }
    // A text without an offset is read as local time, so the expected value depends on the
    // machine's zone.
    const QDateTime localMidnight(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(iso_time::parse(QStringLiteral("2024-01-01T00:00:00")),
              localMidnight.toMSecsSinceEpoch());
}

// The written form is read without QDateTime; it must read every text of that shape as
// QDateTime does, and give back whatever format() wrote.
TEST(IsoTime, ReadsTheWrittenFormAsTheGeneralParserDoes) {
    constexpr qint64 kFrom = -2'208'988'800'000;  // 1900-01-01
    constexpr qint64 kTo = 4'102'444'800'000;     // 2100-01-01
    // 997 hours is 41 days and 13 hours, so each step shifts the hour by 13 and the milliseconds
    // by 37. That gives roughly 1,760 varied samples, including negative values before 1970.
    constexpr qint64 kStep = 997LL * 3'600'000 + 37;
    for (qint64 ms = kFrom; ms < kTo; ms += kStep) {
        const QString text = iso_time::format(ms);
        ASSERT_EQ(iso_time::parse(text), ms) << text.toStdString();
    }
    const char* const texts[] = {
        "2024-02-29T23:59:59.999Z", "2023-02-29T00:00:00.000Z", "2024-04-31T00:00:00.000Z",
        "2024-13-01T00:00:00.000Z", "2024-00-10T00:00:00.000Z", "2024-01-00T00:00:00.000Z",
        "2024-01-01T24:00:00.000Z", "2024-01-01T00:60:00.000Z", "2016-12-31T23:59:60.000Z",
        "0000-01-01T00:00:00.000Z", "0001-01-01T00:00:00.000Z", "1969-12-31T23:59:59.999Z",
        "2024-01-01T00:00:00.000z", "2024-01-01 00:00:00.000Z", "2024-01-01T00:00:00,000Z",
        "２０24-01-01T00:00:00.000Z",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString written = QString::fromUtf8(text);
        // QDateTime decides which of these texts are valid, so the expectations cannot drift from
        // it. The list holds impossible dates, hour 24, second 60, other separators and full-width
        // digits.
        const QDateTime general = QDateTime::fromString(written, Qt::ISODateWithMs);
        const std::optional<qint64> expected =
            general.isValid() ? std::optional(general.toMSecsSinceEpoch()) : std::nullopt;
        EXPECT_EQ(iso_time::parse(written), expected);
    }
    // A literal value, because the loop above would also pass if both readers were wrong in the
    // same way.
    EXPECT_EQ(iso_time::parse(QStringLiteral("2024-02-29T23:59:59.999Z")), 1'709'251'199'999);
}

}  // namespace
}  // namespace varnek
