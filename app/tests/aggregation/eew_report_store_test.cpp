/*
 * Checks the store that collects warning reports as they arrive and answers which warnings are
 * active now. Recording files a report under its id and number and notes when the report was first
 * seen and when its event was finalised or cancelled; activeEewNow then merges the stored reports
 * with a catalogue list, keeps one per event and drops the expired ones. Pruning removes old
 * reports together with their noted times. The store reads time from the virtual clock passed to
 * it, so the order of advance and record calls determines the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "clock/iso_time.h"
#include "models/earthquake_event.h"
#include "services/aggregation/eew_report_store.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace report_store_test {

constexpr qint64 kStart = 1'700'000'000'000;
constexpr qint64 kSecond = 1'000;

// The report time follows the number, so a higher number is also a later report. Two calls with
// the same arguments give reports that tie on number and time, which the tie cases rely on.
EarthquakeEvent report(const char* id, qint64 number, qint64 originMs, double intensity = 4.0) {
    EarthquakeEvent event;
    event.id = QString::fromUtf8(id);
    event.reportNum = number;
    event.originTime = iso_time::format(originMs);
    event.reportTime = iso_time::format(originMs + number * kSecond);
    event.magnitude = 6.0;
    event.maxEstimatedIntensity = intensity;
    event.source = QStringLiteral("CWA EEW");
    event.isEew = true;
    return event;
}

QStringList keysOf(const QList<EarthquakeEvent>& events) {
    QStringList keys;
    for (const EarthquakeEvent& event : events) {
        keys.append(EewReportStore::keyOf(event));
    }
    return keys;
}

TEST(EewReportStore, KeepsOneReportPerKeyAndTheFirstTimes) {
    testing::VirtualClock clock(kStart);
    EewReportStore store(clock);
    EXPECT_EQ(EewReportStore::keyOf(report("EV1", 3, kStart)), QStringLiteral("EV1_3"));
    store.record(report("EV1", 1, kStart));
    clock.advance(2 * kSecond);
    store.record(report("EV2", 1, kStart));
    // Same key as the first report but recorded 2 s later: the content is replaced, while its
    // place in the list and its first-seen time of kStart stay.
    EarthquakeEvent again = report("EV1", 1, kStart);
    again.hypoCenter = QStringLiteral("updated");
    store.record(again);
    EXPECT_EQ(keysOf(store.reports()), (QStringList{"EV1_1", "EV2_1"}));
    EXPECT_EQ(store.reports()[0].hypoCenter, QStringLiteral("updated"));
    EXPECT_EQ(store.firstSeenAt(QStringLiteral("EV1_1")), kStart);

    EarthquakeEvent final = report("EV1", 2, kStart);
    final.finalMessage = QString();  // empty: no final report yet
    store.record(final);
    EXPECT_FALSE(store.finalReportAt(QStringLiteral("EV1")));
    clock.advance(kSecond);
    // The final message arrives on a report number that is already stored, so the final time has
    // to be taken when a report is replaced too, not just when a key is new.
    final.finalMessage = QStringLiteral("最終報");
    store.record(final);
    EarthquakeEvent cancel = report("EV1", 3, kStart);
    cancel.cancelled = true;
    cancel.finalMessage = QStringLiteral("取消");
    store.record(cancel);
    // Recording both reports again at 4 s must not move the times noted at 3 s, or each repeat of
    // a message would prolong the warning.
    clock.advance(kSecond);
    store.record(cancel);
    store.record(final);
    EXPECT_EQ(store.finalReportAt(QStringLiteral("EV1")), kStart + 3 * kSecond);
    EXPECT_EQ(store.cancelledAt(QStringLiteral("EV1")), kStart + 3 * kSecond);
}

TEST(EewReportStore, ActiveWarningsPickOneReportPerEventNewestOriginFirst) {
    testing::VirtualClock clock(kStart);
    EewReportStore store(clock);
    store.record(report("OLD", 1, kStart - 100 * kSecond));
    store.record(report("NEW", 2, kStart - 10 * kSecond));
    store.record(report("NEW", 3, kStart - 10 * kSecond));
    // Zero, NaN and absent intensity each keep a warning out of the active list, although all
    // three reports are fresh.
    store.record(report("QUIET", 1, kStart, 0.0));
    EarthquakeEvent nanIntensity = report("NAN", 1, kStart);
    nanIntensity.maxEstimatedIntensity = std::nan("");
    store.record(nanIntensity);
    EarthquakeEvent noIntensity = report("NONE", 1, kStart);
    noIntensity.maxEstimatedIntensity.reset();
    store.record(noIntensity);
    // The cancellation outweighs the zero intensity: this one is listed, so that the withdrawal
    // can be seen.
    EarthquakeEvent cancelledQuiet = report("CANCEL", 1, kStart - 5 * kSecond, 0.0);
    cancelledQuiet.cancelled = true;
    store.record(cancelledQuiet);
    // Its intensity of 4 and fresh origin would qualify it, so it is the id that excludes it.
    store.record(report("EARLTEST-1", 1, kStart));
    // A cancelled report 2 beats report 3 of the same event.
    EarthquakeEvent cancelledTwo = report("FLIP", 2, kStart - 20 * kSecond);
    cancelledTwo.cancelled = true;
    store.record(report("FLIP", 3, kStart - 20 * kSecond));
    store.record(cancelledTwo);

    // The catalogue's copy of OLD has the same number and report time:
    // the later candidate wins the tie.
    EarthquakeEvent listed = report("OLD", 1, kStart - 100 * kSecond);
    listed.hypoCenter = QStringLiteral("from the list");
    const QList<EarthquakeEvent> active = store.activeEewNow(QList<EarthquakeEvent>{listed});
    // Sorted by origin, 5, 10, 20 and 100 s before the start. The order in which the reports were
    // recorded plays no part.
    EXPECT_EQ(keysOf(active), (QStringList{"CANCEL_1", "NEW_3", "FLIP_2", "OLD_1"}));
    EXPECT_EQ(active.last().hypoCenter, QStringLiteral("from the list"));

    clock.advance(121 * kSecond);  // OLD passes its 220 s, NEW is at 131 s
    // CANCEL and FLIP were cancelled at the start and ended 10 s later. FLIP_3 is only 141 s past
    // its origin, yet it does not come back: the preferred report is chosen first, and when that
    // one has expired the whole event is gone.
    EXPECT_EQ(keysOf(store.activeEewNow(QList<EarthquakeEvent>{})), (QStringList{"NEW_3"}));
}

// The catalogue's copies of an event compete with the stored report as if each came after it
// in turn: the preferred report wins, of equal ones the later when both report times parse and
// the earlier when neither does.
TEST(EewReportStore, CatalogueCopiesCompeteWithTheStoredReportInTurn) {
    const auto marked = [](EarthquakeEvent event, const char* marker) {
        event.hypoCenter = QString::fromUtf8(marker);
        return event;
    };
    // Both copies get the same unreadable report time, which makes the comparison fall through to
    // the case where neither time parses.
    const auto withoutTimes = [](EarthquakeEvent event) {
        event.reportTime = QStringLiteral("unknown");
        return event;
    };
    const auto cancelled = [](EarthquakeEvent event) {
        event.cancelled = true;
        return event;
    };
    const qint64 origin = kStart - 10 * kSecond;
    // An M6 warning lasts 220 s and the cap is 330 s, so 400 s is over by either measure.
    const qint64 old = kStart - 400 * kSecond;  // past the cap
    struct Case {
        const char* name;
        QList<EarthquakeEvent> stored;
        QList<EarthquakeEvent> listed;
        QStringList shown;  // key and marker
    };
    // These results match preferReport called with the later copy as its first argument. In the
    // third row number 3 replaces the stored 2, number 1 loses to it, and the last copy of 3 wins
    // the tie. In the last row Y_2 beats Y_1 and is then found expired, so Y is not shown at all,
    // while Z is unaffected.
    const Case cases[] = {
        {"equal reports: the last copy",
         {marked(report("X", 2, origin), "stored")},
         {marked(report("X", 2, origin), "list 1"), marked(report("X", 2, origin), "list 2")},
         {"X_2 list 2"}},
        {"equal reports without times: the stored one",
         {marked(withoutTimes(report("X", 2, origin)), "stored")},
         {marked(withoutTimes(report("X", 2, origin)), "list 1")},
         {"X_2 stored"}},
        {"a later number in the list, then an equal copy",
         {marked(report("X", 2, origin), "stored")},
         {marked(report("X", 3, origin), "list 1"), marked(report("X", 1, origin), "list 2"),
          marked(report("X", 3, origin), "list 3")},
         {"X_3 list 3"}},
        {"a listed cancellation beats every number",
         {marked(report("X", 4, origin), "stored")},
         {marked(cancelled(report("X", 1, origin)), "list 1"),
          marked(report("X", 5, origin), "list 2")},
         {"X_1 list 1"}},
        {"the stored report stays when the list has only older ones",
         {marked(report("X", 3, origin), "stored")},
         {marked(report("X", 2, origin), "list 1")},
         {"X_3 stored"}},
        {"a listed event whose preferred copy is past its cap",
         {},
         {marked(report("Y", 1, origin), "list 1"), marked(report("Y", 2, old), "list 2"),
          marked(report("Z", 1, origin), "list 3")},
         {"Z_1 list 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock and store per case, because the cases reuse the ids X and Y and would
        // otherwise compete with one another.
        testing::VirtualClock clock(kStart);
        EewReportStore store(clock);
        for (const EarthquakeEvent& stored : c.stored) {
            store.record(stored);
        }
        QStringList shown;
        for (const EarthquakeEvent& event : store.activeEewNow(c.listed)) {
            // The marker tells copies with the same key apart; the key alone could not show which
            // of them won.
            shown.append(EewReportStore::keyOf(event) + QLatin1Char(' ') + event.hypoCenter);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(EewReportStore, PruningForgetsOldReportsAndTheirTimes) {
    testing::VirtualClock clock(kStart);
    EewReportStore store(clock);
    EarthquakeEvent unparsable = report("BAD", 1, kStart);
    // With neither time readable the report has no age, and the first pruning drops it instead of
    // keeping it for good.
    unparsable.originTime = QStringLiteral("not a time");
    unparsable.reportTime = QString();
    store.record(unparsable);
    EarthquakeEvent cancelled = report("OLD", 1, kStart - 600 * kSecond);
    // Without this the report time would be 1 s after the origin. As the later time counts, the
    // report would be 1 s younger and miss the limit tested below.
    cancelled.reportTime = cancelled.originTime;
    cancelled.cancelled = true;
    store.record(cancelled);
    EarthquakeEvent late = report("LATE", 1, kStart - 700 * kSecond);
    late.reportTime = iso_time::format(kStart - 50 * kSecond);  // the later time counts
    store.record(late);
    EarthquakeEvent reportOnly = report("RPT", 1, kStart);
    reportOnly.originTime = QStringLiteral("?");
    reportOnly.reportTime = iso_time::format(kStart - 600 * kSecond);
    store.record(reportOnly);

    store.pruneEew();
    // The survivors keep the order in which they were recorded. LATE stays although its origin is
    // 700 s old, since its report time is 50 s old.
    EXPECT_EQ(keysOf(store.reports()), (QStringList{"OLD_1", "LATE_1", "RPT_1"}));
    EXPECT_FALSE(store.firstSeenAt(QStringLiteral("BAD_1")));

    clock.advance(60 * kSecond);  // OLD and RPT are 660 s old: not yet past
    store.pruneEew();
    EXPECT_EQ(store.reports().size(), 3);
    // The limit is exclusive: 660,000 ms is kept and 660,001 ms is dropped.
    clock.advance(1);
    store.pruneEew();
    EXPECT_EQ(keysOf(store.reports()), (QStringList{"LATE_1"}));
    // Cancel times are looked up by event id and first-seen times by report key, so pruning has to
    // clear both kinds of entry.
    EXPECT_FALSE(store.cancelledAt(QStringLiteral("OLD")));
    EXPECT_FALSE(store.firstSeenAt(QStringLiteral("OLD_1")));
    EXPECT_TRUE(store.contains(QStringLiteral("LATE_1")));
}

}  // namespace report_store_test
}  // namespace varnek
