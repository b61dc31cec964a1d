#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "services/community/cloud_automation_file.h"
#include "support/eventually.h"

namespace varnek {
namespace {

// The state file is replaced whole by every write: a writer killed with SIGKILL at any moment
// leaves one complete record behind, never a torn or empty file.
TEST(CloudAutomationStateFile, AWriterKilledAtAnyMomentLeavesOneCompleteRecord) {
    constexpr int kKills = 40;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(::testing::Message() << "random seed " << seed);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cloud-automation-crash.json"));
    const QString writer =
        QCoreApplication::applicationDirPath() + QStringLiteral("/varnek_state_file_writer");
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        QProcess process;
        process.start(writer, {path});
        ASSERT_TRUE(process.waitForStarted(10'000)) << process.errorString().toStdString();
        // Somewhere from the first write to a few dozen in: the kill lands wherever the writer
        // is in its loop by then.
        const qint64 writesBeforeKill = random.bounded(1, 50);
        QByteArray printed;
        ASSERT_TRUE(testing::eventually([&] {
            printed += process.readAllStandardOutput();
            return printed.count('\n') >= writesBeforeKill || process.state() != QProcess::Running;
        })) << "the writer printed "
            << printed.count('\n') << " writes";
        ASSERT_EQ(process.state(), QProcess::Running)
            << process.readAllStandardError().toStdString();
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10'000));
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        const CloudAutomationRecord record = cloud_automation_file::decode(content);
        EXPECT_EQ(content, cloud_automation_file::encode(record))
            << "not one complete record: " << content.toStdString();
    }
}

}  // namespace
}  // namespace varnek
