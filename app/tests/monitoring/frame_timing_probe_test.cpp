/*
 * Checks that FrameTimingProbe turns the painting of a real window into frame timings. Time comes
 * from a clock that the test widgets push forward as they paint, so the expected length of a frame
 * follows from how often each widget painted. Each test exposes its window before it creates the
 * probe, which keeps the first showing out of the recorded frames.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

#include "monitoring/frame_timing_probe.h"
#include "support/eventually.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// A clock whose microseconds move only when a test widget paints.
class PaintClock final : public Clock {
public:
    qint64 nowMs() const override { return 0; }
    qint64 monotonicMs() const override { return m_us / 1000; }
    qint64 monotonicUs() const override { return m_us; }
    // Timers come from an inner virtual clock that no test here advances; spend does not move it.
    std::unique_ptr<ClockTimer> createTimer() override { return m_timers.createTimer(); }

    void spend(qint64 us) { m_us += us; }

private:
    // Starts away from zero, so a timing field left at zero cannot pass for a real reading.
    qint64 m_us = 1'000'000;
    testing::VirtualClock m_timers;
};

// Takes paintUs of the clock's time for every paint.
class SlowWidget : public QWidget {
public:
    SlowWidget(PaintClock& clock, qint64 paintUs) : m_clock(clock), m_paintUs(paintUs) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The temporary painter ends with this statement, before the clock moves.
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        m_clock.spend(m_paintUs);
        ++paints;
    }

public:
    int paints = 0;

private:
    PaintClock& m_clock;
    qint64 m_paintUs;
};

TEST(FrameTimingProbe, TimesAWindowFrameFromItsPaints) {
    PaintClock clock;
    std::vector<FrameTiming> frames;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new SlowWidget(clock, 2'000);
    auto* second = new SlowWidget(clock, 3'000);
    // The layout gives the widgets to the window, which is declared after the clock and so
    // destroys them while their clock reference is still valid.
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Works off paints still queued from showing the window, so they do not mix with the repaint
    // measured below.
    QCoreApplication::processEvents();

    FrameTimingProbe probe(clock, [&](std::span<const FrameTiming> batch) {
        frames.insert(frames.end(), batch.begin(), batch.end());
    });
    first->paints = 0;
    second->paints = 0;
    const qint64 beforeUs = clock.monotonicUs();
    // repaint paints before it returns, so the frame can be checked without running events.
    window.repaint();

    ASSERT_EQ(frames.size(), 1U);
    EXPECT_GE(first->paints, 1);
    EXPECT_GE(second->paints, 1);
    const FrameTiming& timing = frames.front();
    // Uses the actual paint counts, since a widget may paint more than once; one paint each makes
    // 5,000 us.
    const qint64 paintedUs = 2'000LL * first->paints + 3'000LL * second->paints;
    EXPECT_EQ(timing.vsyncStartUs, beforeUs);
    EXPECT_EQ(timing.buildStartUs, beforeUs);
    EXPECT_EQ(timing.buildFinishUs - timing.buildStartUs, paintedUs);
    EXPECT_EQ(timing.rasterStartUs, timing.buildFinishUs);
    EXPECT_EQ(timing.rasterFinishUs, timing.buildFinishUs);  // flushing took no clock time

    // A window with nothing to paint draws no frame; one that is updated later draws one.
    QCoreApplication::processEvents();
    frames.clear();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frames.empty());
    // update only queues a paint, hence the wait. The first widget is not repainted, so the frame
    // lasts 3,000 us and not 5,000.
    second->update();
    ASSERT_TRUE(testing::eventuallyEquals([&] { return frames.size(); }, 1U));
    EXPECT_EQ(frames.front().buildFinishUs - frames.front().buildStartUs, 3'000);
}

TEST(FrameTimingProbe, StopsWatchingWhenDestroyed) {
    PaintClock clock;
    int frames = 0;
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        // The inner scope destroys the probe between two repaints, of which only the first may be
        // counted.
        FrameTimingProbe probe(clock, [&](std::span<const FrameTiming>) { ++frames; });
        window.repaint();
    }
    window.repaint();
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace varnek
