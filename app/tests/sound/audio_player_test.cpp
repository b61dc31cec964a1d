/*
 * Tests which sound plays, which one is dropped and how long it blocks others, on a virtual clock
 * and with an output that records starts. A normal play sets a guard for the file's length plus
 * 300 ms; a tsunami warning also opens an exclusive window, which shuts out early-warning sounds
 * and tests until the all-clear or its end. Sound and guard are separate: advancing the clock runs
 * down the guard, while finish() tells the output that the sound is over. The remaining tests
 * cover the choice of file, the sound and tone folders, and the instant taken from a tsunami
 * report.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "sound_fixture.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::await;
using testing::SoundFixture;

// Gives the suite its name; the clock, output, service and folders come from SoundFixture.
class AudioPlayer : public SoundFixture {};

// One action on the player. `sound` matters for play and test and `ms` for advance; the defaults
// let the other kinds be written with the kind alone.
struct Step {
    enum Kind { play, test, advance, finish, disable } kind;
    SoundId sound = SoundId::quakeInfo;
    qint64 ms = 0;
};

// `stopFirst` is true when the output had to cut off an earlier sound to start this one.
struct Expected {
    const char* file;
    bool stopFirst;
};

Step play(SoundId sound) {
    return {Step::play, sound};
}
Step test(SoundId sound) {
    return {Step::test, sound};
}
Step advance(qint64 ms) {
    return {Step::advance, SoundId::quakeInfo, ms};
}
Step finish() {
    return {Step::finish};
}

TEST_F(AudioPlayer, PriorityGuardDecidesWhichSoundPlays) {
    // The guard row traces the limit for a sound of 2,000 ms: the guard lasts 2,300 ms, so after
    // 2,299 ms an update is still dropped, and 1 ms later it plays. finish() comes before that
    // second try, so nothing has to be stopped.
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Holds only the sounds that start; a dropped one shows by its absence. In the
        // equal-priority row, shindo1 cannot interrupt quakeInfo and eewUpdate cannot interrupt
        // eewForecast, so four plays give two starts.
        std::vector<Expected> starts;
    } cases[] = {
        {"alert stops a forecast and plays",
         {play(SoundId::eewForecast), play(SoundId::eewAlert)},
         {{"eew_forecast.wav", false}, {"eew_alert.wav", true}}},
        {"update dropped during alert",
         {play(SoundId::eewAlert), play(SoundId::eewUpdate)},
         {{"eew_alert.wav", false}}},
        {"equal priorities never interrupt",
         {play(SoundId::quakeInfo), play(SoundId::shindo1), play(SoundId::eewForecast),
          play(SoundId::eewUpdate)},
         {{"quake_info.wav", false}, {"eew_forecast.wav", true}}},
        {"cancel cuts off an alert",
         {play(SoundId::eewAlert), play(SoundId::eewCancel)},
         {{"eew_alert.wav", false}, {"eew_cancel.wav", true}}},
        {"guard of the WAV's length plus 300 ms",
         {play(SoundId::eewAlert), advance(2'299), play(SoundId::eewUpdate), advance(1), finish(),
          play(SoundId::eewUpdate)},
         {{"eew_alert.wav", false}, {"eew_update.wav", false}}},
        {"tests play while disabled and never occupy the guard",
         {{Step::disable},
          play(SoundId::quakeInfo),
          test(SoundId::quakeInfo),
          finish(),
          test(SoundId::pga2)},
         {{"quake_info.wav", false}, {"pga_2.wav", false}}},
        {"a test stops a guarded priority-1 sound",
         {play(SoundId::quakeInfo), test(SoundId::shindo0)},
         {{"quake_info.wav", false}, {"shindo_0.wav", true}}},
        {"a test during an early-warning guard plays nothing",
         {play(SoundId::eewForecast), test(SoundId::quakeInfo)},
         {{"eew_forecast.wav", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own clock, output and player, so no guard carries over from the row
        // before.
        testing::VirtualClock ownClock;
        auto recording = std::make_unique<testing::RecordingSoundOutput>();
        // Taken before the move; the player owns the output from then on, and the reference is
        // valid while the player lives.
        auto& recorded = *recording;
        AudioService player(ownClock, std::move(recording), folders());
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::play:
                    // Awaited so that one request has been decided before the next step runs; the
                    // order of steps is what the rows test.
                    await(player.play(step.sound));
                    break;
                case Step::test:
                    await(player.test(step.sound));
                    break;
                case Step::advance:
                    ownClock.advance(step.ms);
                    break;
                case Step::finish:
                    recorded.finish();
                    break;
                case Step::disable:
                    player.setEnabled(false);
                    break;
            }
        }
        // Must stop on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(recorded.starts.size(), c.starts.size())
            << recorded.startedNames().join(' ').toStdString();
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(QFileInfo(recorded.starts[i].path).fileName(), c.starts[i].file);
            EXPECT_EQ(recorded.starts[i].stopFirst, c.starts[i].stopFirst) << c.starts[i].file;
            EXPECT_EQ(recorded.starts[i].refusal, std::nullopt);
        }
        // Selected by the start of the row's name, so renaming that row silently drops this check.
        if (std::string(c.name).starts_with("tests play")) {
            EXPECT_EQ(player.playGuardRemainingMs(), 0);
        }
    }
}

TEST_F(AudioPlayer, TsunamiWarningHoldsAnExclusiveWindowUntilTheAllClear) {
    TsunamiAlert major;
    major.regions = {QStringLiteral("東京湾内湾")};
    // 07:10 UTC is 16:10 in Japan, which is why the tone's file name ends in hour 16.
    major.reportedAt = QDateTime(QDate(2024, 1, 1), QTime(7, 10), Qt::UTC);
    await(service().play(SoundId::tsunamiMajor, major));
    ASSERT_EQ(output->startedNames(), QStringList{"tsunami_major_tokyo2024010116.wav"});
    // 2,033,928 samples are 46.121 s, plus 300 ms.
    EXPECT_TRUE(service().exclusive());
    EXPECT_EQ(service().exclusiveWindow().remainingMs(), 46'421);
    EXPECT_EQ(service().playGuardRemainingMs(), 46'421);

    clock.advance(10'000);
    // The sound decides the level in the file name, while the region and hour come from the
    // report, even though that was made for a major warning.
    await(service().play(SoundId::tsunamiAdvisory, major));
    ASSERT_EQ(output->starts.size(), 2u);
    EXPECT_TRUE(output->starts[1].stopFirst);
    EXPECT_EQ(QFileInfo(output->starts[1].path).fileName(), "tsunami_advisory_tokyo2024010116.wav");
    // The new tone replaces the window and does not add to it: 36,421 ms were left of the first
    // one, and the advisory sets 31,122 + 300 = 31,422 ms.
    EXPECT_EQ(service().exclusiveWindow().remainingMs(), 31'422);

    // A cancel cuts off an early warning in the table above, yet inside the tsunami window it is
    // dropped, and so is a test.
    await(service().play(SoundId::eewCancel));
    await(service().test(SoundId::quakeInfo));
    EXPECT_EQ(output->starts.size(), 2u);

    // The all-clear passes the window, stops the running tone and closes the window at once, so it
    // opens none of its own.
    await(service().play(SoundId::tsunamiClear));
    ASSERT_EQ(output->starts.size(), 3u);
    EXPECT_EQ(QFileInfo(output->starts[2].path).fileName(), "tsunami_clear.wav");
    EXPECT_TRUE(output->starts[2].stopFirst);
    EXPECT_FALSE(service().exclusive());
    EXPECT_EQ(service().exclusiveWindow().remainingMs(), 0);
}

TEST_F(AudioPlayer, WindowClosesByItsTimerAndAWallClockStepMovesNothing) {
    await(service().play(SoundId::tsunamiWarning));
    const qint64 window = service().exclusiveWindow().remainingMs();
    // Only a lower bound, since the test needs a long window, not an exact one.
    ASSERT_GT(window, 37'000);

    // The wall clock jumps one hour ahead and then two hours back. Neither step may end or stretch
    // the window, so both alerts are dropped and the remaining time stays the same.
    clock.setWallMs(clock.nowMs() + 3'600'000);
    await(service().play(SoundId::eewAlert));
    clock.setWallMs(clock.nowMs() - 7'200'000);
    await(service().play(SoundId::eewAlert));
    EXPECT_EQ(output->starts.size(), 1u);
    EXPECT_EQ(service().exclusiveWindow().remainingMs(), window);

    // Moves exactly to the end of the window, which must already count as closed there. finish()
    // then marks the tone itself as over.
    clock.advance(window);
    output->finish();
    EXPECT_EQ(service().exclusiveWindow().remainingMs(), 0);
    await(service().play(SoundId::eewAlert));
    EXPECT_EQ(output->startedNames().last(), "eew_alert.wav");
    // 2,000 ms of sound plus 300 ms.
    EXPECT_EQ(service().playGuardRemainingMs(), 2'300);
}

TEST_F(AudioPlayer, ATestOfAWarningSoundPlaysTheNationwideToneOfTheCurrentHour) {
    // The virtual clock starts at 2023-11-14 22:13:20 UTC, 07:13 in Japan.
    await(service().test(SoundId::tsunamiWarning));
    // Nine hours ahead of 22:13 UTC is the next day, so the name carries 15 November and hour 07;
    // with no report given, the region part is "all".
    EXPECT_EQ(output->startedNames(), QStringList{"tsunami_warning_all2023111507.wav"});
    EXPECT_FALSE(service().exclusive());
    EXPECT_EQ(service().playGuardRemainingMs(), 0);
}

TEST_F(AudioPlayer, AReplacementFileWinsOverTheToneAndTheShippedSound) {
    ASSERT_TRUE(testing::writeWav(QDir(replacementDir()).filePath("tsunami_major.wav"), 3.0));
    ASSERT_TRUE(testing::writeWav(QDir(replacementDir()).filePath("quake_info.wav"), 0.5));
    // The replacement lasts 3.0 s, so 3,300 ms have to pass below before the guard and window let
    // quakeInfo through.
    await(service().play(SoundId::tsunamiMajor));
    output->finish();
    clock.advance(3'300);
    await(service().play(SoundId::quakeInfo));
    ASSERT_EQ(output->starts.size(), 2u);
    EXPECT_EQ(output->starts[0].path, QDir(replacementDir()).filePath("tsunami_major.wav"));
    EXPECT_EQ(output->starts[1].path, QDir(replacementDir()).filePath("quake_info.wav"));
    // With a replacement in place no tone is generated at all, so even its folder is not created.
    EXPECT_FALSE(QDir(cacheDir() + "/varnek_eas").exists());
    // The guard follows the length of the replacement: 500 + 300 ms.
    EXPECT_EQ(service().playGuardRemainingMs(), 800);
}

TEST_F(AudioPlayer, WithoutAnOutputTheGuardAndWindowStillRun) {
    service();
    // From here on the output refuses to play, but it still records each attempt.
    output->available = false;
    await(service().play(SoundId::eewAlert));
    await(service().play(SoundId::eewUpdate));
    // The alert set its guard although it was refused, so the update was dropped and never reached
    // the output.
    ASSERT_EQ(output->starts.size(), 1u);
    EXPECT_EQ(output->starts[0].refusal, SoundOutput::Refusal::unavailable);
    EXPECT_EQ(service().playGuardRemainingMs(), 2'300);
}

TEST_F(AudioPlayer, ShippedSoundsAreCopiedIntoAPrivateFolderAndPreloaded) {
    // The folder exists beforehand with mode 0755 and holds a link under the name of a shipped
    // sound, so the test covers a folder that is already in use, not just a new one.
    const QString folder = cacheDir() + "/varnek_sound";
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString victim = cacheDir() + "/victim.txt";
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("keep me");
    victimFile.close();
    ASSERT_TRUE(QFile::link(victim, folder + "/quake_info.wav"));

    // Called only after the folder and link are in place, since the copying and preloading checked
    // below happen in this call.
    service();
    EXPECT_EQ(output->preloaded.size(), 14);
    EXPECT_TRUE(output->preloaded.contains(folder + "/quake_info.wav"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mode was tightened from 0755 to 0700, so an existing folder is not accepted as it
    // stands.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The planted link was replaced by our own file, its target left alone.
    EXPECT_FALSE(QFileInfo(folder + "/quake_info.wav").isSymLink());
    // 44 bytes of WAV header plus the sample data, which shows that the whole sound was copied.
    EXPECT_EQ(QFileInfo(folder + "/quake_info.wav").size(), 44 + 88'200);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), "keep me");
}

TEST_F(AudioPlayer, ACacheFolderThatIsALinkIsRefusedAndTheSoundsStaySilent) {
    const QString elsewhere = cacheDir() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Here the folder itself is the link. The sounds are then neither written through it nor
    // loaded from another place, and a later play leaves no start.
    ASSERT_TRUE(QFile::link(elsewhere, cacheDir() + "/varnek_sound"));
    service();
    EXPECT_TRUE(output->preloaded.isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    await(service().play(SoundId::quakeInfo));
    EXPECT_TRUE(output->starts.empty());
}

TEST_F(AudioPlayer, SixteenTonesLeaveTheEightNewest) {
    const QString folder = cacheDir() + "/varnek_eas";
    QStringList written;
    for (int hour = 0; hour < 16; ++hour) {
        // One instant in each of 16 hours; the file name carries the hour, so every call writes a
        // separate file.
        const qint64 instant =
            QDateTime(QDate(2024, 5, 1), QTime(hour, 30), Qt::UTC).toMSecsSinceEpoch();
        const auto path = SoundFiles::writeTone(folder, SoundId::tsunamiAdvisory, instant, {});
        ASSERT_TRUE(path.has_value());
        written.append(QFileInfo(*path).fileName());
    }
    QStringList kept = QDir(folder).entryList({"*.wav"}, QDir::Files, QDir::Name);
    // Drops the first eight names and keeps those of 08:30 to 15:30 UTC, which are hours 17 to 00
    // in Japan. They are sorted because the folder listing is in name order.
    QStringList newest = written.mid(8);
    newest.sort();
    EXPECT_EQ(kept, newest);
}

TEST(TsunamiInstant, ComesFromTheReportTimeOrTheIssueTimeText) {
    // The current time is passed in, so the fallback can be compared exactly.
    const qint64 now = 1'700'000'000'000;
    const qint64 utc1610 = QDateTime(QDate(2024, 1, 1), QTime(16, 10), Qt::UTC).toMSecsSinceEpoch();
    const qint64 hour = 3'600'000;
    // Text without a zone is read as Japanese time: 16:10 becomes 07:10 UTC, nine hours before
    // utc1610. A stated offset is used instead, so 16:10-0500 is 21:10 UTC. Outer spaces and
    // single-digit months or days are accepted. A report time wins over the text, as the row with
    // 42 shows, and unreadable text, empty text or month 13 gives `now`.
    const struct {
        const char* issueTime;
        std::optional<QDateTime> reportedAt;
        qint64 expected;
    } cases[] = {
        {"2024-01-01T16:10:00.000Z", std::nullopt, utc1610},
        {"2024/01/01 16:10", std::nullopt, utc1610 - 9 * hour},
        {" 2024-1-1T16:10:30 ", std::nullopt, utc1610 + 30'000 - 9 * hour},
        {"2024-01-01T16:10:00+09:00", std::nullopt, utc1610 - 9 * hour},
        {"2024-01-01 16:10-0500", std::nullopt, utc1610 + 5 * hour},
        {"anything", QDateTime::fromMSecsSinceEpoch(42, Qt::UTC), 42},
        {"soon", std::nullopt, now},
        {"", std::nullopt, now},
        {"2024-13-01 16:10", std::nullopt, now},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issueTime);
        TsunamiAlert alert;
        alert.issueTime = QString::fromUtf8(c.issueTime);
        alert.reportedAt = c.reportedAt;
        EXPECT_EQ(AudioService::tsunamiInstant(&alert, now), c.expected);
    }
    // A missing report is treated like one without a usable time.
    EXPECT_EQ(AudioService::tsunamiInstant(nullptr, now), now);
}

}  // namespace
}  // namespace varnek
