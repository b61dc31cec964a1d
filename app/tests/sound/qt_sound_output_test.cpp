#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/qt_sound_output.h"
#include "services/eas/eas_signal.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/servers/null_sink_server.h"

namespace varnek {
namespace {

class QtSoundOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new testing::NullSinkServer; }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            GTEST_SKIP() << "no audio output device";
        }
    }

    // A 440 Hz tone of the given length.
    QString tone(const QString& name, double seconds) const {
        std::vector<double> samples(static_cast<std::size_t>(seconds * eas_signal::kSampleRate));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) /
                                        eas_signal::kSampleRate);
        }
        const QString path = QDir(s_server->folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(eas_signal::encodeWav16(samples));
        return path;
    }

    static testing::NullSinkServer* s_server;
};

testing::NullSinkServer* QtSoundOutputTest::s_server = nullptr;

// A signal has come once the spy holds one; the wait for it is a ceiling, not a timing.
bool soon(QSignalSpy& spy) {
    return !spy.isEmpty() || spy.wait(testing::kEventuallyMs);
}

// Refused starts, each with its reason.
class Refusals : public QSignalSpy {
public:
    explicit Refusals(SoundOutput& output) : QSignalSpy(&output, &SoundOutput::refused) {}
    SoundOutput::Refusal reasonAt(qsizetype index) const {
        return at(index).at(1).value<SoundOutput::Refusal>();
    }
};

TEST_F(QtSoundOutputTest, StartedFollowsTheFirstSamplesAndASecondStartWaitsUnlessStopFirst) {
    // Long enough to be playing still when the next start comes, however slow the machine.
    const QString first = tone(QStringLiteral("first.wav"), 10.0);
    const QString second = tone(QStringLiteral("second.wav"), 10.0);
    QtSoundOutput output;
    output.preload(first);
    QSignalSpy started(&output, &SoundOutput::started);
    Refusals refused(output);

    output.start(first, false);
    ASSERT_TRUE(soon(started));
    EXPECT_EQ(started.takeFirst().at(0).toString(), first);
    EXPECT_TRUE(output.isPlaying());

    output.start(second, false);
    ASSERT_TRUE(soon(refused));
    EXPECT_EQ(refused.at(0).at(0).toString(), second);
    EXPECT_EQ(refused.reasonAt(0), SoundOutput::Refusal::busy);
    output.start(second, true);
    ASSERT_TRUE(soon(started));
    EXPECT_EQ(started.takeFirst().at(0).toString(), second);

    // The stop takes effect before the start made after it.
    output.stop();
    output.start(first, false);
    ASSERT_TRUE(soon(started));
    EXPECT_EQ(started.takeFirst().at(0).toString(), first);
    EXPECT_EQ(refused.size(), 1);
    output.stop();
    EXPECT_TRUE(testing::eventually([&output] { return !output.isPlaying(); }));
}

TEST_F(QtSoundOutputTest, ASoundThatHasEndedLetsTheNextOneStart) {
    const QString shortTone = tone(QStringLiteral("short.wav"), 0.2);
    QtSoundOutput output;
    QSignalSpy started(&output, &SoundOutput::started);
    Refusals refused(output);
    output.start(shortTone, false);
    ASSERT_TRUE(soon(started));
    started.clear();
    ASSERT_TRUE(testing::eventually([&output] { return !output.isPlaying(); }));
    output.start(shortTone, false);
    EXPECT_TRUE(soon(started));
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(QtSoundOutputTest, ASoundPlaysToItsEndWhileTheUiThreadIsBusy) {
    // Longer than the sink's buffer holds, so most of it is written after it started.
    const QString longTone = tone(QStringLiteral("long.wav"), 2.0);
    QtSoundOutput output;
    QSignalSpy started(&output, &SoundOutput::started);
    output.start(longTone, false);
    ASSERT_TRUE(soon(started));

    // The UI thread stays busy, handling no event, until the sound is over: the rest of the
    // sound must reach the sink and drain from it without it.
    const QDeadlineTimer bound(20'000);
    while (output.isPlaying() && !bound.hasExpired()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(output.isPlaying()) << "the sound stopped being written while the UI was busy";
}

// A replacement sound saved while it was streamed carries a data size of 0: it plays whole,
// not silently for the length its header yields.
TEST_F(QtSoundOutputTest, AStreamedWavWithoutItsDataSizePlays) {
    const QString path = tone(QStringLiteral("streamed.wav"), 0.3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qsizetype data = file.readAll().indexOf("data");
    ASSERT_GT(data, 0);
    ASSERT_TRUE(file.seek(data + 4));
    file.write(QByteArray(4, '\0'));
    file.close();
    QtSoundOutput output;
    QSignalSpy started(&output, &SoundOutput::started);

    output.start(path, false);
    ASSERT_TRUE(soon(started));
    EXPECT_TRUE(testing::eventually([&output] { return !output.isPlaying(); }));
}

TEST_F(QtSoundOutputTest, AFileThatIsNotAPcmWavIsRefusedWithALogLine) {
    const QString path = QDir(s_server->folder()).filePath(QStringLiteral("text.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a sound");
    file.close();
    testing::LogCapture log;
    QtSoundOutput output;
    Refusals refused(output);
    output.start(path, false);
    output.start(path + QStringLiteral(".missing"), false);
    ASSERT_TRUE(testing::eventually([&refused] { return refused.size() == 2; }));
    EXPECT_EQ(refused.reasonAt(0), SoundOutput::Refusal::unreadable);
    EXPECT_EQ(refused.reasonAt(1), SoundOutput::Refusal::unreadable);
    EXPECT_FALSE(output.isPlaying());
    ASSERT_EQ(log.warnings().size(), 2);
    EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("not a PCM WAV file")));
}

}  // namespace
}  // namespace varnek
