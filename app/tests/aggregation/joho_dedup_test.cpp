/*
 * Checks how a list of earthquake reports is reduced to one entry per quake. Reports of the CENC
 * family are clustered by closeness in position, depth and time, and one member is kept by rank;
 * reports from other sources are matched by place and origin minute, and the first in the list is
 * kept. The helpers build the reports and reduce the result to ids, so a failed check shows who
 * survived and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aggregation/aggregation_fixture.h"
#include "services/aggregation/joho_dedup.h"

namespace varnek::aggregation_test {
namespace {

using joho_dedup::deduplicateJoho;

EarthquakeEvent cenc(const QString& id, const QString& place, qint64 originMs, double lat,
                     double lon, std::optional<QString> condition = std::nullopt) {
    EarthquakeEvent event = quake(id, originMs, lat, lon, QStringLiteral("CENC"));
    event.hypoCenter = place;
    event.condition = std::move(condition);
    return event;
}

QStringList survivors(const QList<EarthquakeEvent>& events) {
    QStringList ids;
    for (const EarthquakeEvent& event : deduplicateJoho(events)) {
        ids.append(event.id);
    }
    return ids;
}

TEST(JohoDedup, TellsTheCencFamilyByItsId) {
    for (const char* id : {"CENC202401", "CD.2024", "AU.77"}) {
        EXPECT_TRUE(joho_dedup::isCencId(quake(QString::fromUtf8(id), kStart))) << id;
    }
    EXPECT_FALSE(joho_dedup::isCencId(quake("us7000", kStart)));
}

TEST(JohoDedup, AFormalCencReportBeatsAnAutomaticOneInEitherOrder) {
    // Four minutes and at most 0.3 degrees from the formal report, so the two fall into one
    // cluster. Its origin is the later one, which shows that formal rank counts before time.
    const EarthquakeEvent automatic =
        cenc("CENC-auto", "[A]四川宜宾市", kStart + 4 * 60 * kSecond, 28.3, 104.9);
    const EarthquakeEvent formal = cenc("CENC-formal", "四川宜宾市", kStart, 28.0, 104.7);
    EXPECT_EQ(survivors({automatic, formal}), QStringList{"CENC-formal"});
    EXPECT_EQ(survivors({formal, automatic}), QStringList{"CENC-formal"});

    // The "M" condition makes even an automatic name formal; then the later origin wins.
    EarthquakeEvent measured = automatic;
    // Both reports now rank as formal, and the one 4 minutes later is kept.
    measured.condition = QStringLiteral("M");
    EXPECT_EQ(survivors({formal, measured}), QStringList{"CENC-auto"});
    // The source's own place text decides, not the region name given later.
    EarthquakeEvent renamed = automatic;
    // The shown name has lost its [A] mark, but the source text still has it, so the report
    // remains automatic and loses.
    renamed.hypoCenter = QStringLiteral("四川");
    renamed.sourceHypoCenter = QStringLiteral("[A]四川宜宾市");
    EXPECT_EQ(survivors({renamed, formal}), QStringList{"CENC-formal"});
    // Only automatic members: the latest origin.
    EarthquakeEvent earlierAutomatic = automatic;
    earlierAutomatic.id = QStringLiteral("CENC-auto-early");
    earlierAutomatic.originTime = iso_time::format(kStart);
    EXPECT_EQ(survivors({earlierAutomatic, automatic}), QStringList{"CENC-auto"});
}

TEST(JohoDedup, ClustersOnlyCloseCencReports) {
    struct Case {
        const char* what;
        double dLat;
        double dLon;
        double dDepth;
        qint64 dMs;
        bool clustered;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits of 0.5 degrees and 10 km are inclusive. In time, 659 s still clusters and 660 s
    // does not, so the cut is at 11 full minutes, not 10. A NaN difference must count as far
    // apart, or a report without a position could swallow others.
    const Case cases[] = {
        {"0.5 degrees, 10 minutes 59 s, 10 km", 0.5, -0.5, 10.0, 659 * kSecond, true},
        {"0.51 degrees", 0.51, 0.0, 0.0, 0, false},
        {"11 minutes", 0.0, 0.0, 0.0, 11 * 60 * kSecond, false},
        {"10.5 km deeper", 0.0, 0.0, 10.5, 0, false},
        {"unknown latitude", nan, 0.0, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EarthquakeEvent first = cenc("CENC-1", "A", kStart, 30.0, 100.0);
        // The [A] mark makes this one automatic, so CENC-1 is the survivor of a cluster even where
        // the second origin is later.
        EarthquakeEvent second =
            cenc("CENC-2", "[A]B", kStart + c.dMs, 30.0 + c.dLat, 100.0 + c.dLon);
        second.depthKm += c.dDepth;
        EXPECT_EQ(survivors({first, second}),
                  c.clustered ? QStringList{"CENC-1"} : (QStringList{"CENC-1", "CENC-2"}));
    }
}

TEST(JohoDedup, UnparsableOriginTimesCountAsTheSameMinute) {
    EarthquakeEvent a = cenc("CENC-a", "A", kStart, 30.0, 100.0);
    EarthquakeEvent b = cenc("CENC-b", "[A]B", kStart, 30.2, 100.0);
    // Two different unreadable texts do not separate the reports. Position and depth, 0.2 degrees
    // and 5 km apart, are still close enough, and the formal report wins from second place in the
    // list.
    a.originTime = QStringLiteral("yesterday");
    b.originTime = QStringLiteral("soon");
    b.depthKm += 5.0;
    EXPECT_EQ(survivors({b, a}), QStringList{"CENC-a"});
}

TEST(JohoDedup, OnePlaceAndOriginMinuteFromTwoSourcesKeepsTheFirst) {
    // The coordinates differ by less than 0.002 degrees and the origins by 25 s, which still
    // counts as one place and minute.
    EarthquakeEvent usgs = quake("us1", kStart + 5 * kSecond, 36.123, 140.456);
    EarthquakeEvent emsc = quake("em1", kStart + 30 * kSecond, 36.1249, 140.4551);
    usgs.hypoCenter = emsc.hypoCenter = QStringLiteral("Ibaraki");
    emsc.depthKm = 80.0;  // depth is not part of the key
    EXPECT_EQ(survivors({usgs, emsc}), QStringList{"us1"});
    EXPECT_EQ(survivors({emsc, usgs}), QStringList{"em1"});
    // The next minute is another report.
    emsc.originTime = iso_time::format(kStart + 61 * kSecond);
    EXPECT_EQ(survivors({usgs, emsc}), (QStringList{"us1", "em1"}));
    // A short origin text is keyed whole.
    usgs.originTime = emsc.originTime = QStringLiteral("2023-11-14");
    EXPECT_EQ(survivors({emsc, usgs}), QStringList{"em1"});
    // Differs from the other text in its last character, so a key cut short before the day would
    // merge the two.
    emsc.originTime = QStringLiteral("2023-11-15");
    EXPECT_EQ(survivors({emsc, usgs}), (QStringList{"em1", "us1"}));
}

}  // namespace
}  // namespace varnek::aggregation_test
