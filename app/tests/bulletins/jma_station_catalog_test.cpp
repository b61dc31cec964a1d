/*
 * Checks a catalogue that reads station positions from a JSON text and uses them to place the
 * station lines of a report. Loading is a coroutine fed by a replaceable text loader, while
 * observedFrom is a plain call that gives nothing until a load has succeeded. ScriptedAsset plays
 * the loader and counts reads, and load() runs one attempt to its end and returns the error text.
 * The last two tests go through the real asset reader.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <stdexcept>

#include "config/asset_text.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

// The catalogue's error, "" when the load succeeded.
QCoro::Task<QString> loadFailure(JmaStationCatalog& catalog) {
    // Turns the exception into a value the tests can compare. The coroutine holds the catalogue by
    // reference, so the catalogue must outlive the task.
    try {
        co_await catalog.ensureLoaded();
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Runs one load to its end. A load that hangs gives its own text after 30 seconds, so a check for
// the empty string fails instead of blocking.
QString load(JmaStationCatalog& catalog) {
    auto task = loadFailure(catalog);
    if (!waitUntilReady(task, 30'000)) {
        return QStringLiteral("the load did not finish");
    }
    return resultOf(task);
}

// A loader that answers the given texts in turn (an empty one fails as a missing asset) and
// counts its calls.
struct ScriptedAsset {
    QStringList texts;
    // Failed reads count too, as the step happens before the text is looked at.
    int reads = 0;

    JmaStationCatalog::TextLoader loader() {
        // The lambda keeps a pointer to this object, so the asset must outlive the catalogue; the
        // tests declare it first for that reason.
        return [this](QString path) -> QCoro::Task<QString> {
            EXPECT_EQ(path, JmaStationCatalog::kAssetPath);
            // Past the end of the list value() gives an empty string, so a read the test did not
            // plan for fails as a missing asset.
            const QString text = texts.value(reads++);
            if (text.isEmpty()) {
                throw std::runtime_error("asset missing");
            }
            co_return text;
        };
    }
};

// The stations share one code, so the catalogue can tell them apart by name alone.
JmaXmlReport reportOf(std::initializer_list<std::pair<const char*, const char*>> lines) {
    JmaXmlReport report;
    for (const auto& [name, intensity] : lines) {
        report.stations.append(
            {QString::fromUtf8(name), QStringLiteral("1234567"), QString::fromUtf8(intensity)});
    }
    return report;
}

// Of these eight entries the first, second and last can be placed. The third repeats the second
// but for a space; the others lack a longitude, a numeric latitude, a name or the form of an
// object.
const QString kStations = QStringLiteral(R"([
    {"name": "栗原市築館", "lat": 38.73, "lon": 141.02},
    {"name": "石巻市大街道", "lat": "35.6", "lon": " 139.5 "},
    {"name": "石巻市 大街道", "lat": 1, "lon": 1},
    {"name": "名取市増田", "lat": 38.17},
    {"name": "大崎市古川三日町", "lat": "north", "lon": 140.95},
    {"name": "", "lat": 1, "lon": 1},
    "not an entry",
    {"name": 12, "lat": 10, "lon": 20, "pref": "ignored"}
])");

TEST(JmaStationCatalog, PlacesKnownStationLinesInReportOrder) {
    ScriptedAsset asset{{kStations}};
    JmaStationCatalog catalog(asset.loader());
    // Lines one, four and six find a position, and the result keeps that order, not the order of
    // the asset.
    const JmaXmlReport report = reportOf({{"石巻市　大街道＊", "5+"},
                                          {"名取市増田", "5-"},
                                          {"どこにもない町", "4"},
                                          {"栗原市築館*", "7"},
                                          {"大崎市古川三日町", "6-"},
                                          {"12", "1"}});
    EXPECT_FALSE(catalog.observedFrom(report)) << "nothing before the load";

    ASSERT_EQ(load(catalog), QString());
    ASSERT_TRUE(catalog.loaded());
    const std::optional<JmaObservedIntensity> observed = catalog.observedFrom(report);
    ASSERT_TRUE(observed);
    ASSERT_EQ(observed->stations.size(), 3)
        << "a missing lon, a lat that is no number and an unknown name are skipped";
    // The first of two equal names wins, its position read from texts; the marks JMA adds
    // to names do not matter.
    EXPECT_EQ(observed->stations[0].latitude, 35.6);
    EXPECT_EQ(observed->stations[0].longitude, 139.5);
    EXPECT_EQ(observed->stations[0].intensity, QStringLiteral("5+"));
    EXPECT_EQ(observed->stations[1].latitude, 38.73);
    EXPECT_EQ(observed->stations[1].intensity, QStringLiteral("7"));
    EXPECT_EQ(observed->stations[2].longitude, 20.0) << "a name that is a number reads as text";

    // When no line can be placed the result has no value, rather than an empty list of stations.
    EXPECT_FALSE(catalog.observedFrom(reportOf({{"どこにもない町", "4"}})))
        << "only unknown stations";
    EXPECT_FALSE(catalog.observedFrom(JmaXmlReport{})) << "no station lines";

    ASSERT_EQ(load(catalog), QString());
    EXPECT_EQ(asset.reads, 1) << "a loaded catalogue is never read again";
}

TEST(JmaStationCatalog, AFailedLoadLeavesItUnloadedForTheNextTry) {
    // One text for each try: a missing asset, JSON cut short, then the good list.
    ScriptedAsset asset{{QString(), QStringLiteral("[{\"name\": "), kStations}};
    JmaStationCatalog catalog(asset.loader());
    const JmaXmlReport report = reportOf({{"栗原市築館", "7"}});

    EXPECT_EQ(load(catalog), QStringLiteral("asset missing"));
    EXPECT_FALSE(catalog.loaded());
    EXPECT_NE(load(catalog), QString()) << "text that is not JSON fails";
    EXPECT_FALSE(catalog.loaded());
    EXPECT_FALSE(catalog.observedFrom(report));

    EXPECT_EQ(load(catalog), QString());
    EXPECT_TRUE(catalog.observedFrom(report));
    // Each try read the asset again: a failure is not remembered here, unlike in JmaGisCatalog.
    EXPECT_EQ(asset.reads, 3);
}

TEST(JmaStationCatalog, JsonThatIsNoListLoadsEmptyForGood) {
    // The object would be a good entry inside a list. Being valid JSON, it still counts as loaded,
    // only without stations. A second read would find no text left and fail.
    ScriptedAsset asset{{QStringLiteral(R"({"name": "栗原市築館", "lat": 38.73, "lon": 141.02})")}};
    JmaStationCatalog catalog(asset.loader());
    ASSERT_EQ(load(catalog), QString());
    EXPECT_TRUE(catalog.loaded());
    EXPECT_FALSE(catalog.observedFrom(reportOf({{"栗原市築館", "7"}})));
    ASSERT_EQ(load(catalog), QString());
    EXPECT_EQ(asset.reads, 1);
}

TEST(JmaStationCatalog, AMissingShippedAssetFails) {
    JmaStationCatalog catalog(
        [](QString) { return asset_text::read(QStringLiteral("layers/none.json")); });
    // The error must name the path that was asked for.
    EXPECT_TRUE(load(catalog).contains(QStringLiteral("layers/none.json")));
    EXPECT_FALSE(catalog.loaded());
}

// The shipped stations against JMA's largest sample report: some of its names predate
// renamings, so not every line can be placed.
TEST(JmaStationCatalog, TheShippedAssetPlacesTheLargestSampleReport) {
    JmaStationCatalog catalog(&asset_text::read);
    ASSERT_EQ(load(catalog), QString());
    const std::optional<JmaXmlReport> report =
        JmaXmlGeophysicalParser().parseReport(testing::jmaXmlSample(QStringLiteral("32-39_11_05")));
    ASSERT_TRUE(report);
    ASSERT_EQ(report->stations.size(), 2400);

    const std::optional<JmaObservedIntensity> observed = catalog.observedFrom(*report);
    ASSERT_TRUE(observed);
    // At least 2100 of the 2400 lines, or 87.5 percent, must find a position.
    EXPECT_GE(observed->stations.size(), 2100);
    for (const JmaObservedStation& station : observed->stations) {
        // The two ranges do not overlap, so swapped coordinates fail as well: 35 and 139 the wrong
        // way round give a latitude of 139.
        ASSERT_TRUE(station.latitude > 20 && station.latitude < 46 && station.longitude > 122 &&
                    station.longitude < 154)
            << station.latitude << ", " << station.longitude;
    }
}

}  // namespace
}  // namespace varnek
