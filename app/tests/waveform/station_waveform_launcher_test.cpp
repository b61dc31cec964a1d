/*
 * Checks the launcher against a fake child program and judges it by what that child writes down:
 * its arguments, its standard input and its process id. The fixture puts the record folder into
 * the environment, which the children inherit, and waitForRecord turns the files found there back
 * into a process id and lines. Whether a process still lives is read from /proc, so the tests need
 * Linux.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "account/account_harness.h"
#include "services/station_waveform/station_waveform_launcher.h"
#include "support/eventually.h"

namespace varnek::testing {
namespace {

const QString kToken = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789_-ABCDE");

Station knet(QString id = QStringLiteral("N.TKYH01"), QString kind = QStringLiteral("knet")) {
    Station station;
    station.id = std::move(id);
    station.name = QStringLiteral("東京 新宿");
    station.kind = std::move(kind);
    station.lat = 35.68;
    station.lon = 139.0;
    return station;
}

// Runs the fake waveform child, which records what it was given in a folder.
class StationWaveformLauncherTest : public ::testing::Test {
protected:
    StationWaveformLauncherTest() {
        qputenv("VARNEK_TEST_CHILD_RECORD_DIR", records.path().toLocal8Bit());
    }
    ~StationWaveformLauncherTest() override { qunsetenv("VARNEK_TEST_CHILD_RECORD_DIR"); }

    static QString childProgram() {
        return QCoreApplication::applicationDirPath() +
               QStringLiteral("/varnek_waveform_child_fake");
    }
    QStringList recordFiles() const {
        return QDir(records.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time);
    }
    // The pid of the child that left the record and what it recorded.
    std::pair<qint64, QStringList> waitForRecord(int count) {
        // A timeout only marks the test as failed and goes on, which is why the size is checked
        // again before indexing.
        EXPECT_TRUE(testing::eventually([&] { return recordFiles().size() >= count; }));
        QStringList files = recordFiles();
        // Oldest first by creation, so files[count - 1] is the count-th record made; recordFiles
        // orders by modification, newest first, which a late write could change.
        std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
            return QFileInfo(records.filePath(a)).birthTime() <
                   QFileInfo(records.filePath(b)).birthTime();
        });
        if (files.size() < count) {
            return {0, {}};
        }
        QFile file(records.filePath(files[count - 1]));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The file is named after the child's process id: 4711.txt gives 4711.
        return {QFileInfo(files[count - 1]).baseName().toLongLong(), lines};
    }
    // A killed process keeps its /proc entry until its exit status is collected, so false means
    // ended and reaped.
    static bool alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

    // Declared before launcher, so the folder is removed only after the launcher is destroyed.
    QTemporaryDir records;
    StationWaveformLauncher launcher{childProgram()};
};

TEST_F(StationWaveformLauncherTest, TheChildGetsTheSwitchesAndTheTokenOnlyOnItsInput) {
    EXPECT_TRUE(settle(launcher.open({knet()}, kToken)));
    EXPECT_TRUE(launcher.childRunning());
    const auto [pid, lines] = waitForRecord(1);
    // The whole list is compared, so an extra switch, another order or the token among the
    // arguments fails too.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("arg:--waveform"),
                         QStringLiteral("arg:--waveform-code=N.TKYH01"),
                         QStringLiteral("arg:--waveform-name=東京 新宿"),
                         QStringLiteral("arg:--waveform-kind=knet"),
                         QStringLiteral("arg:--waveform-lat=35.68"),
                         QStringLiteral("arg:--waveform-lon=139.0"),
                         QStringLiteral("stdin:") + kToken,
                     }));
    launcher.kill();
    EXPECT_FALSE(launcher.childRunning());
    // The launcher stops counting the child at once, while its process may take longer to go,
    // hence the wait.
    EXPECT_TRUE(testing::eventually([pid = pid] { return !alive(pid); }));
}

TEST_F(StationWaveformLauncherTest, ANewOpenEndsThePreviousChild) {
    ASSERT_TRUE(settle(launcher.open({knet()}, kToken)));
    // Waiting for the first record before opening again makes the second child's file the second
    // oldest.
    const qint64 first = waitForRecord(1).first;
    ASSERT_TRUE(settle(launcher.open({knet(QStringLiteral("N.OSKH02"))}, kToken)));
    const auto [second, lines] = waitForRecord(2);
    EXPECT_TRUE(lines.contains(QStringLiteral("arg:--waveform-code=N.OSKH02")));
    EXPECT_TRUE(testing::eventually([first = first] { return !alive(first); }));
    EXPECT_TRUE(alive(second));
    // The first child's end has been handled (its process object released); the state
    // stays with the second.
    ASSERT_TRUE(
        testing::eventually([this] { return launcher.findChildren<QProcess*>().size() == 1; }));
    EXPECT_TRUE(launcher.childRunning());
    launcher.kill();
    EXPECT_TRUE(testing::eventually([second = second] { return !alive(second); }));
}

TEST_F(StationWaveformLauncherTest, NothingStartsForAStationWithoutWaveformOrWhenOvertaken) {
    // A code of nothing but spaces counts as no code, and the kind is matched by case: KNET is not
    // knet.
    for (const Station& station :
         {knet(QStringLiteral("   ")), knet(QStringLiteral("N.TKYH01"), QStringLiteral("KNET"))}) {
        EXPECT_FALSE(settle(launcher.open({station}, kToken)));
    }
    StationWaveformLauncher missing(records.filePath(QStringLiteral("no-such-program")));
    EXPECT_FALSE(settle(missing.open({knet()}, kToken)));
    EXPECT_FALSE(missing.childRunning());

    // Left pending on purpose: kill comes before the open is waited for, so it must answer false
    // instead of reporting a child.
    auto overtaken = launcher.open({knet()}, kToken);
    launcher.kill();
    EXPECT_FALSE(settle(std::move(overtaken)));
    EXPECT_FALSE(launcher.childRunning());
    // Once its process is released the killed child can write nothing more.
    ASSERT_TRUE(
        testing::eventually([this] { return launcher.findChildren<QProcess*>().isEmpty(); }));
    EXPECT_TRUE(recordFiles().isEmpty()) << "no child was handed a token";
}

}  // namespace
}  // namespace varnek::testing
