/*
 * Runs samples through the training panel and checks what comes out: the short message, the status
 * text, and what reached the aggregation, the bulletins, the drill state or the sound output. The
 * fixture writes an index and an archive, opens the panel and waits for the list; run then takes a
 * sample by its row in the index. The panel and the tests share one catalogue object, so both see
 * the same list. A broken archive is tried outside that fixture, as it must be in place before the
 * first read.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "drill_fixture.h"
#include "map/static_layers.h"
#include "state/sources/bulletin_providers.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"
#include "support/task_wait.h"
#include "ui/drills/drill_presets.h"
#include "ui/drills/drill_switch_row.h"
#include "ui/drills/training_panel.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

// The short message shown last in the widget's window; earlier ones are on their way out.
QString lastShortMessage(QWidget& widget) {
    // The search starts at the top-level window, so a message placed outside the widget is found
    // as well. With none shown the answer is an empty string.
    const QList<QLabel*> shown =
        widget.window()->findChildren<QLabel*>(QStringLiteral("shortMessage"));
    return shown.isEmpty() ? QString() : shown.last()->text();
}

// The tests name samples by their row here, counted from 0, and open() waits for exactly eight, so
// a new row changes that number and belongs at the end. Four rows share quake.xml under different
// categories, to show that the category decides and not the telegram. The last row is spelled
// "Earthquake", which is matched exactly and so falls to other.
const char* const kLibraryIndex = R"([
    {"path": "quake.xml", "title": "宮城県沖の地震", "kind": "地震情報", "category": "earthquake"},
    {"path": "far.xml", "title": "北緯95度", "category": "earthquake"},
    {"path": "volcano.xml", "title": "富士山 噴火警報", "category": "volcano"},
    {"path": "tsunami.xml", "title": "津波警報", "category": "tsunami"},
    {"path": "quake.xml", "title": "误归为海啸", "category": "tsunami"},
    {"path": "gone.xml", "title": "缺失", "category": "earthquake"},
    {"path": "quake.xml", "title": "天气", "category": "weather"},
    {"path": "quake.xml", "title": "其它", "category": "Earthquake"}
])";

class SampleRunTest : public ::testing::Test {
protected:
    // The catalogue has to be in place before the panel opens and reads it. gone.xml is listed in
    // the index but left out of the archive on purpose.
    SampleRunTest() {
        drills.useCatalog(
            QString::fromUtf8(kLibraryIndex),
            {{"quake.xml", testing::quakeTelegram(QStringLiteral("+38.1+142.9-30000/"))},
             {"far.xml", testing::quakeTelegram(QStringLiteral("+95.0+142.9-10000/"))},
             {"volcano.xml", testing::volcanoTelegram()},
             {"tsunami.xml", testing::jmaXmlSample(QStringLiteral("32-39_11_02"))}});
        open();
    }

    // Replaces any panel already open, which lets a test build it again after changing the
    // language.
    void open() {
        panel = std::make_unique<TrainingPanel>(
            drills.scope, [this] { ++started; }, nullptr, TrainingPanelSources{&coast, &presets});
        panel->resize(480, 1200);
        panel->show();
        if (!QTest::qWaitFor([this] { return samples().size() == 8; }, testing::kEventuallyMs)) {
            ADD_FAILURE() << "the sample list did not load";
        }
    }
    // Asks the shared catalogue again on each call; an unfinished load counts as an empty list, so
    // open() can poll it.
    QList<JmaXmlSample> samples() {
        auto task = drills.catalog->load();
        return testing::waitUntilReady(task) ? testing::resultOf(task) : QList<JmaXmlSample>{};
    }
    // Runs the sample of the index at `row` and answers the short message shown.
    QString run(int row) {
        auto task = panel->runSample(samples().at(row));
        if (!testing::waitUntilReady(task)) {
            return QStringLiteral("<still running>");
        }
        // Checked after failures as well: a sample that could not be loaded must not leave the
        // panel busy.
        EXPECT_FALSE(panel->busy());
        return lastShortMessage(*panel);
    }
    QString sampleStatus() {
        return panel->findChild<ClampedText*>(QStringLiteral("sampleStatus"))->text();
    }

    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    testing::DrillFixture drills;
    StaticLayers coast{QStringLiteral("/nonexistent")};
    DrillPresets presets;
    // Counts the calls of the panel's first callback, which running an earthquake sample must not
    // trigger.
    int started = 0;
    // Declared last and so destroyed first, since it holds pointers to coast and presets and uses
    // the scope of drills.
    std::unique_ptr<TrainingPanel> panel;
};

// The message takes the title from the index, but the injected place takes the area name from the
// telegram, with the drill prefix. The height -30000 arrives as a depth of 30 km.
TEST_F(SampleRunTest, AnEarthquakeSampleDrillsAtItsHypocentre) {
    EXPECT_EQ(sampleStatus(), QStringLiteral("离线样例库：地震 / 海啸 / 火山"));
    EXPECT_EQ(run(0), QStringLiteral("已注入地震演练：宮城県沖の地震"));
    ASSERT_EQ(drills.aggregation.injections.size(), 1u);
    const auto& injected = drills.aggregation.injections[0];
    EXPECT_EQ(injected.place, QStringLiteral("演练：宮城県沖"));
    EXPECT_DOUBLE_EQ(injected.latitude, 38.1);
    EXPECT_DOUBLE_EQ(injected.longitude, 142.9);
    EXPECT_DOUBLE_EQ(injected.depthKm, 30.0);
    EXPECT_FALSE(injected.options.isPlum);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(sampleStatus(), QStringLiteral("当前：宮城県沖の地震\nquake.xml"));
}

TEST_F(SampleRunTest, FailuresInjectNothingAndKeepTheCurrentSample) {
    // A good sample runs first, so that there is a current sample to keep and the count of
    // injections can be seen to stay at one.
    ASSERT_EQ(run(0), QStringLiteral("已注入地震演练：宮城県沖の地震"));
    const QString current = sampleStatus();
    // Row 1 lies at latitude 95, row 4 is an earthquake telegram filed as a tsunami, and row 5 has
    // no file in the archive. Rows 6 and 7 hold a readable earthquake, but their categories are
    // not drilled.
    const struct {
        int row;
        const char* message;
    } cases[] = {
        {1, "样例载入失败：样例中没有可读的震源"},
        {4, "样例载入失败：该海啸样例没有可注入的预报区或观测数据"},
        {5, "样例载入失败：演练样例缺失：gone.xml"},
        {6, "样例载入失败：该样例类型已停用，不会注入实时地图或通知"},
        {7, "样例载入失败：该样例类型已停用，不会注入实时地图或通知"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(run(c.row), QString::fromUtf8(c.message));
        EXPECT_EQ(sampleStatus(), current);
    }
    EXPECT_EQ(drills.aggregation.injections.size(), 1u);
    EXPECT_FALSE(drills.state().tsunamiDrill());
}

TEST_F(SampleRunTest, TheMendedMessageSpeaksEveryLanguage) {
    const struct {
        const char* code;
        const char* message;
    } cases[] = {{"en", "Failed to load sample: no readable hypocentre in the sample"},
                 {"ja", "サンプル読み込み失敗: サンプルに読み取れる震源がありません"},
                 {"ko", "샘플 로드 실패: 샘플에 읽을 수 있는 진원이 없습니다"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Must come before open(), so that the panel is built in this language. It lasts for one
        // pass of the loop.
        testing::InterfaceLanguage language{QString::fromLatin1(c.code)};
        open();
        EXPECT_EQ(run(1), QString::fromUtf8(c.message));
    }
}

// Each run puts a new report at the head of the list, even for the same sample, and the bulletin
// received earlier stays at the end. A volcano sample injects no earthquake.
TEST_F(SampleRunTest, AVolcanoSampleRunTwiceHeadsTheBulletinsTwice) {
    JmaXmlReport received;
    received.title = QStringLiteral("震度速報");
    drills.scope.read(jmaXmlReportsProvider).setAll({received});
    EXPECT_EQ(run(2), QStringLiteral("已载入火山演练资料：富士山 噴火警報"));
    EXPECT_EQ(run(2), QStringLiteral("已载入火山演练资料：富士山 噴火警報"));
    const QList<JmaXmlReport>& reports = *drills.scope.watch(jmaXmlReportsProvider);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].category, JmaXmlReportCategory::volcano);
    EXPECT_EQ(reports[1].category, JmaXmlReportCategory::volcano);
    EXPECT_EQ(reports[2].title, QStringLiteral("震度速報"));
    EXPECT_TRUE(drills.aggregation.injections.empty());
}

TEST_F(SampleRunTest, ATsunamiSampleSetsTheDrillAlertSoundsItAndShowsTheSwitchOn) {
    // Sound has to be on before the run, or the alert would start none.
    drills.setSoundEnabled(true);
    EXPECT_EQ(run(3), QStringLiteral("已注入海啸演练：津波警報"));
    ASSERT_EQ(drills.state().tsunamiAlerts.size(), 1);
    const TsunamiAlert& alert = drills.state().tsunamiAlerts[0];
    EXPECT_EQ(alert.eventId, QStringLiteral("TEST_JMAXML_TSUNAMI"));
    EXPECT_TRUE(alert.headline.startsWith(QStringLiteral("演练：")));
    EXPECT_TRUE(alert.drill);
    // The sound may start after the run has finished, so this is polled and not checked at once.
    EXPECT_TRUE(testing::eventually([this] { return !drills.soundsStarted().isEmpty(); }));
    EXPECT_TRUE(panel->findChild<DrillSwitchRow*>(QStringLiteral("tsunamiSwitch"))->isOn());
}

TEST(SampleRunArchive, ABrokenArchiveFailsEveryRun) {
    testing::InterfaceLanguage english{QStringLiteral("en")};
    testing::DrillFixture drills;
    drills.useCatalog(QString::fromUtf8(kLibraryIndex), {});
    // Overwrites the archive before the first sample is read, because the catalogue keeps the
    // outcome of that first attempt. The index is a file of its own and still loads.
    QFile broken(QDir(drills.dir.path()).filePath(QStringLiteral("samples.zip")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a zip");
    broken.close();
    StaticLayers coast{QStringLiteral("/nonexistent")};
    DrillPresets presets;
    TrainingPanel panel(drills.scope, {}, nullptr, {&coast, &presets});
    panel.show();
    auto load = drills.catalog->load();
    ASSERT_TRUE(testing::waitUntilReady(load));
    const QList<JmaXmlSample> samples = testing::resultOf(load);
    // The second attempt shows that the failure is reported again and the panel can still be used
    // after it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto run = panel.runSample(samples.at(0));
        ASSERT_TRUE(testing::waitUntilReady(run));
        const auto* message = panel.window()->findChild<QLabel*>(QStringLiteral("shortMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(
            message->text().startsWith(QStringLiteral("Failed to load sample: ZIP archive")))
            << message->text().toStdString();
    }
    EXPECT_TRUE(drills.aggregation.injections.empty());
}

}  // namespace
}  // namespace varnek
