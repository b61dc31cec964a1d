/*
 * Checks how JSON texts are applied to a LocalStationProcessor: which of them change the metadata,
 * which clear the series and which are refused. The helpers build compact messages, and the
 * fixture first feeds a second of motion, so that a cleared series shows as a sample count of 0.
 * apply returns true for a message it took, even if one field in it was unusable, and false for a
 * text it could not use at all. The unit and rounding tests feed the same motion in gal straight
 * into a second processor and compare the snapshots.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>

#include "services/local_station/local_station_messages.h"
#include "services/local_station/local_station_processor.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using local_station_messages::apply;

// Phone time in milliseconds since the epoch. It is far below 2^53, so a double in the JSON holds
// it exactly, half a millisecond included.
constexpr qint64 kPhoneMs = 1'700'000'000'000;

QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString sample(qint64 tMs, double n, double e = 0, double u = 0) {
    return json({{"type", "sample"}, {"t", double(tMs)}, {"n", n}, {"e", e}, {"u", u}});
}

class LocalStationMessagesTest : public ::testing::Test {
protected:
    // A second of 1 Hz motion of 0.5 m/s² along the north, so that the series is not empty.
    void feedSecond(qint64 fromMs) {
        // Both ends are included: 101 samples, 10 ms apart, span 1'000 ms. On a cleared processor
        // the first one makes no step yet. 0.5 m/s² is 50 gal.
        for (int i = 0; i <= 100; ++i) {
            apply(processor, sample(fromMs + 10 * i, 0.5 * std::sin(2 * M_PI * i / 100.0)));
        }
    }

    testing::VirtualClock clock;
    LocalStationProcessor processor{clock};
};

// The cases run in order on one processor, and each starts from the metadata the one before it
// left. The first gps case, for example, expects the longitude that the hello set, so cases cannot
// be reordered or dropped on their own.
TEST_F(LocalStationMessagesTest, EachTypeChangesWhatItSays) {
    const LocalStationMetadata original = processor.metadata();
    struct Case {
        const char* what;
        QString message;
        bool notifies;
        bool clearsSeries;
        // Left empty where the metadata is not looked at; the loop tests for that before calling
        // it.
        std::function<void(const LocalStationMetadata&)> check;
    };
    const Case cases[] = {
        {"hello of the station that sends",
         json({{"type", "hello"},
               {"stationId", "browser-1"},
               {"name", " 屋顶 "},
               {"latitude", 35.5},
               {"longitude", "139.25"},
               {"accuracy", 8},
               {"heading", QJsonValue::Null}}),
         true, true,
         [](const LocalStationMetadata& m) {
             EXPECT_EQ(m.stationId, "browser-1");
             // The blanks around the name are trimmed.
             EXPECT_EQ(m.name, "屋顶");
             EXPECT_EQ(m.latitude, 35.5);
             // Sent as the text "139.25" and read as a number all the same.
             EXPECT_EQ(m.longitude, 139.25);
             EXPECT_EQ(m.accuracyM, 8);
             // A JSON null counts as no heading, not as 0, which would mean north.
             EXPECT_EQ(m.headingDeg, std::nullopt);
             EXPECT_EQ(m.source, "浏览器传感器");
         }},
        {"gps with a text latitude", json({{"type", "gps"}, {"latitude", " 35.75 "}}), true, false,
         [](const LocalStationMetadata& m) {
             EXPECT_EQ(m.latitude, 35.75);
             EXPECT_EQ(m.longitude, 139.25) << "absent keeps the old";
         }},
        {"gps with a latitude that is no number", json({{"type", "gps"}, {"latitude", "abc"}}),
         true, false, [](const LocalStationMetadata& m) { EXPECT_EQ(m.latitude, 35.75); }},
        {"heading", json({{"type", "heading"}, {"heading", 271.5}}), true, false,
         [](const LocalStationMetadata& m) { EXPECT_EQ(m.headingDeg, 271.5); }},
        {"meta of the same station without a name",
         json({{"type", "meta"}, {"stationId", "browser-1"}, {"name", "  "}}), true, false,
         [](const LocalStationMetadata& m) {
             // A name of blanks only is empty after trimming, and the default name takes its
             // place.
             EXPECT_EQ(m.name, "本地测站");
             // Unlike gps, which changes only the fields it carries, a meta starts from fresh
             // metadata, so the old latitude is gone.
             EXPECT_EQ(m.latitude, std::nullopt) << "replaced whole";
         }},
        {"meta of another station never clears",
         json({{"type", "meta"}, {"stationId", "browser-2"}}), true, false,
         [](const LocalStationMetadata& m) { EXPECT_EQ(m.stationId, "browser-2"); }},
        {"hello of the same station", json({{"type", "hello"}, {"stationId", "browser-2"}}), true,
         false, [](const LocalStationMetadata&) {}},
        {"hello of another station", json({{"type", "hello"}, {"stationId", "browser-3"}}), true,
         true, [](const LocalStationMetadata& m) { EXPECT_EQ(m.stationId, "browser-3"); }},
        {"reset", json({{"type", "reset"}}), true, true,
         [](const LocalStationMetadata& m) { EXPECT_EQ(m.stationId, "browser-3"); }},
        {"a sample without u", json({{"type", "sample"}, {"t", 1.0}, {"n", 1}, {"e", 1}}), false,
         false, [](const LocalStationMetadata& m) { EXPECT_EQ(m.stationId, "browser-3"); }},
        {"an unknown type", json({{"type", "bye"}}), false, false, {}},
        {"no object", "[1,2]", false, false, {}},
        {"no JSON", "{\"type\":\"reset\"", false, false, {}},
    };
    qint64 t = kPhoneMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fed anew before each message, since the case before may have cleared the series, and an
        // empty one could not show whether this message clears.
        feedSecond(t);
        // The last sample was at t + 1'000, so the next second goes on 10 ms later without a gap.
        t += 1'010;
        const qint64 samplesBefore = processor.snapshot().samples;
        ASSERT_GT(samplesBefore, 0);
        EXPECT_EQ(apply(processor, c.message), c.notifies);
        EXPECT_EQ(processor.snapshot().samples == 0, c.clearsSeries);
        if (c.check) {
            c.check(processor.metadata());
        }
    }
    EXPECT_NE(processor.metadata(), original);
}

TEST_F(LocalStationMessagesTest, SamplesAreReadInMetresPerSecondSquaredAtTheNearestMillisecond) {
    // The same motion in gal straight into a second processor.
    LocalStationProcessor reference{clock};
    const auto both = [&](double t, double n, double e, double u) {
        EXPECT_TRUE(
            apply(processor, json({{"type", "sample"}, {"t", t}, {"n", n}, {"e", e}, {"u", u}})));
        // 1 m/s² is 100 gal. std::round takes halves away from zero, the same way the message
        // times are expected to go.
        reference.ingest(qint64(std::round(t)), n * 100, e * 100, u * 100);
    };
    for (int i = 0; i < 300; ++i) {
        // Every other time ends in half a millisecond, which goes up.
        both(double(kPhoneMs + 10 * i) - (i % 2 ? 0.5 : 0), std::sin(i / 10.0), 0.25, -0.5);
    }
    const LocalStationSnapshot read = processor.snapshot();
    const LocalStationSnapshot expected = reference.snapshot();
    EXPECT_EQ(read.samples, expected.samples);
    // Compared exactly: the reading has to give the same doubles as the multiplication by 100
    // above, not just close ones.
    EXPECT_EQ(read.north, expected.north);
    EXPECT_EQ(read.up, expected.up);
    EXPECT_DOUBLE_EQ(read.pgaGal, expected.pgaGal);

    // Half a millisecond short of a step boundary is that boundary, not the one before.
    LocalStationProcessor halves{clock};
    LocalStationProcessor whole{clock};
    apply(halves, sample(kPhoneMs, 1));
    apply(halves, json({{"type", "sample"},
                        {"t", double(kPhoneMs + 10) - 0.5},
                        {"n", 1},
                        {"e", 0},
                        {"u", 0}}));
    whole.ingest(kPhoneMs, 100, 0, 0);
    whole.ingest(kPhoneMs + 10, 100, 0, 0);
    // Were the time cut instead of rounded, the second sample would fall at 9 ms, before the first
    // step is due, and the count would be 0 instead of 1.
    EXPECT_EQ(halves.snapshot().samples, whole.snapshot().samples);
}

TEST_F(LocalStationMessagesTest, TextsOverTheLimitAreNotRead) {
    const QString reset = QStringLiteral("{\"type\":\"reset\"}");
    // Blanks after the value are valid JSON, so the padded text means the same as the short one
    // and only its length is tested. The limit itself is still read; one character more is not.
    const QString atLimit =
        reset + QString(local_station_messages::kLongestText - reset.size(), u' ');
    EXPECT_TRUE(apply(processor, atLimit));
    EXPECT_FALSE(apply(processor, atLimit + u' '));
}

TEST(LocalStationNumbers, FollowTheValueRule) {
    using local_station_messages::numberOf;
    // Numbers and texts holding a number are both taken; blanks around the text and an exponent
    // are allowed.
    EXPECT_EQ(numberOf(QJsonValue(2.5)), 2.5);
    EXPECT_EQ(numberOf(QJsonValue(" -3e2 ")), -300);
    EXPECT_EQ(numberOf(QJsonValue("abc")), std::nullopt);
    EXPECT_EQ(numberOf(QJsonValue("nan")), std::nullopt);
    EXPECT_EQ(numberOf(QJsonValue("inf")), std::nullopt);
    // A boolean is not taken as 1.
    EXPECT_EQ(numberOf(QJsonValue(true)), std::nullopt);
    EXPECT_EQ(numberOf(QJsonValue(QJsonValue::Null)), std::nullopt);
    EXPECT_EQ(numberOf(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

}  // namespace
}  // namespace varnek
