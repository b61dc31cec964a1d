/*
 * Checks how a replay clip and a recording are joined by ffmpeg: the path helpers, the search for
 * a program that works, and the merge with its failures and refusals. Most merge tests use a shell
 * script from fakeFfmpeg, which notes how it was called and then plays a given ending, such as an
 * error exit or a hang; one test runs the real ffmpeg and ffprobe. The tests' own files lie in the
 * fixture's temporary directory. The script and its notes are overwritten by later runs in the
 * same test, so what is read back describes the last run. Clock::system() is passed throughout, so
 * limits are real milliseconds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include "clock/clock.h"
#include "services/obs/obs_merge.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using obs_merge::MergeLimits;
using testing::resultOf;
using testing::waitUntilReady;

// Short waits: files here are complete before the merge starts.
const MergeLimits kQuickLimits{.stableDeadlineMs = 300,
                               .stablePollMs = 20,
                               .ffmpegTimeoutMs = 20'000,
                               .probeTimeoutMs = 10'000};

// A failed ASSERT_TRUE leaves only this helper. The calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads as empty. For a pid file that converts to 0, which the
// ASSERT_GT checks catch before the number reaches kill().
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts PATH back when the scope ends.
class PathVariable {
public:
    // PATH belongs to the whole process, and programs started during the scope inherit it. Scopes
    // may nest: each saves the value it found, and destruction in reverse order restores them
    // correctly.
    explicit PathVariable(const QByteArray& value) : m_saved(qgetenv("PATH")) {
        qputenv("PATH", value);
    }
    ~PathVariable() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

class ObsMergeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A stand-in ffmpeg: answers -version, records its arguments and the list file, then
    // runs `body` with $out set to its last argument.
    QString fakeFfmpeg(const QString& body) {
        // The loop without a list walks over the script's arguments and leaves the last one in
        // $out. The tenth argument is the list file, copied here because the merge deletes its
        // folder afterwards. Answering -version first keeps a probe from leaving args.txt behind.
        // Directory and body go through one arg() call, so a marker inside the body is not
        // replaced by accident.
        const QString script = path(QStringLiteral("fake-ffmpeg"));
        writeFile(script, QStringLiteral(R"(#!/bin/sh
[ "$1" = "-version" ] && { echo "ffmpeg version fake"; exit 0; }
for out; do :; done
printf '%s\n' "$@" > '%1/args.txt'
cat "${10}" > '%1/list-copy.txt'
%2
)")
                              .arg(dir.path(), body)
                              .toUtf8());
        // Execute permission lets the script be started. Write permission stays on because a test
        // may call this again, and the new body then replaces the old one under the same name.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    ObsMergeResult merge(const QString& ffmpeg, const QString& replay, const QString& recording,
                         MergeLimits limits = kQuickLimits) {
        auto task = obs_merge::ffmpegConcat(Clock::system(), ffmpeg, replay, recording, limits);
        // Waits longer than the 20'000 ms that kQuickLimits allows ffmpeg, so a hang is reported
        // by the merge's own limit before this wait gives up.
        EXPECT_TRUE(waitUntilReady(task, 30'000));
        return resultOf(task);
    }

    QTemporaryDir dir;
};

TEST(ObsMergePaths, ExtensionStemTailAndQuoting) {
    struct Case {
        QString path;
        QString extension;
    };
    // Only a dot in the last path component starts an extension, and both slash and backslash end
    // a folder name. The last dot counts, so archive.tar.gz gives .gz, and a name that begins with
    // its only dot is all extension.
    const Case cases[] = {
        {QStringLiteral("/rec/a.mkv"), QStringLiteral(".mkv")},
        {QStringLiteral("/rec/clips.v1/recording"), QString()},
        {QStringLiteral("C:\\obs.d\\take"), QString()},
        {QStringLiteral("C:\\obs\\take.MP4"), QStringLiteral(".MP4")},
        {QStringLiteral("/rec/archive.tar.gz"), QStringLiteral(".gz")},
        {QStringLiteral("/rec/.hidden"), QStringLiteral(".hidden")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(obs_merge::extensionOf(c.path), c.extension);
        // Stem and extension must add up to the path again, so that a suffix can be put between
        // them without losing a character.
        EXPECT_EQ(obs_merge::stemOf(c.path) + c.extension, c.path);
    }
    EXPECT_EQ(obs_merge::tailOf(QStringLiteral("  short \n")), QStringLiteral("short"));
    // With the newline this is 501 characters. Trimming has to come before the cut to 200; the
    // other way round, the newline would take one place and only 199 of the letters b would be
    // left.
    const QString longText = QString(300, QLatin1Char('a')) + QString(200, QLatin1Char('b'));
    EXPECT_EQ(obs_merge::tailOf(longText + QStringLiteral("\n")), QString(200, QLatin1Char('b')));

    // Inside single quotes the list format has no escape for a quote. The text is closed, an
    // escaped quote is added and the text is opened again, so it's becomes it'\''s.
    EXPECT_EQ(obs_merge::quoteForList(QStringLiteral("/r/it's.mkv")),
              QStringLiteral("/r/it'\\''s.mkv"));
    // Here a backslash is part of a file name, not a separator to rewrite.
    EXPECT_EQ(obs_merge::quoteForList(QStringLiteral("/r/a\\b.mkv")),
              QStringLiteral("/r/a\\b.mkv"));
}

TEST(ObsMergeFind, CandidatesAreConfiguredThenBesideTheProgramThenSearchPath) {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ffmpeg"));
    // A blank setting adds no candidate at all. The bare name at the end leaves the lookup to the
    // search path.
    EXPECT_EQ(obs_merge::ffmpegCandidates(QStringLiteral("   ")),
              (QStringList{beside, QStringLiteral("ffmpeg")}));
    EXPECT_EQ(obs_merge::ffmpegCandidates(QStringLiteral(" /opt/ff/ffmpeg ")),
              (QStringList{QStringLiteral("/opt/ff/ffmpeg"), beside, QStringLiteral("ffmpeg")}));
}

TEST_F(ObsMergeTest, FindSkipsBrokenAndHungCandidatesAndAnswersNoneWithoutFfmpeg) {
    const QString broken = path(QStringLiteral("broken"));
    writeFile(broken, "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::ExeOwner);
    const QString hung = path(QStringLiteral("hung"));
    // The exec keeps the shell's process id, so hung.pid names the sleeping process itself. The
    // full path to sleep is needed because PATH is replaced below by a folder that does not hold
    // it.
    writeFile(hung, QStringLiteral("#!/bin/sh\necho $$ > '%1/hung.pid'\nexec /bin/sleep 30\n")
                        .arg(dir.path())
                        .toUtf8());
    QFile::setPermissions(hung, QFile::ReadOwner | QFile::ExeOwner);
    const QString working = fakeFfmpeg(QString());
    // The search path holds a stand-in "ffmpeg" too, so no answer waits on a real start-up.
    const QString searchDir = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(searchDir));
    // QFile::copy takes the permissions along, so the copy can be executed too.
    ASSERT_TRUE(QFile::copy(working, searchDir + QStringLiteral("/ffmpeg")));
    const PathVariable searchPath(searchDir.toUtf8());

    struct Case {
        QString configured;
        std::optional<QString> found;
    };
    // The first case shows that blanks around the setting are trimmed. In the others the
    // configured program fails, is missing or hangs, and the search falls through to the bare
    // name, which is returned as it stands and not as a full path.
    const Case cases[] = {
        {QStringLiteral("  ") + working + QStringLiteral(" "), working},
        {broken, QStringLiteral("ffmpeg")},
        {path(QStringLiteral("missing")), QStringLiteral("ffmpeg")},
        {hung, QStringLiteral("ffmpeg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured.toStdString());
        // The 3'000 ms limit ends the wait for the hung candidate, which would otherwise sleep for
        // 30 seconds.
        auto task = obs_merge::findFfmpeg(Clock::system(), c.configured, 3'000);
        ASSERT_TRUE(waitUntilReady(task));
        EXPECT_EQ(resultOf(task), c.found);
    }
    const qint64 hungPid = readFile(path(QStringLiteral("hung.pid"))).trimmed().toLongLong();
    ASSERT_GT(hungPid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists; -1 says that it is gone.
    EXPECT_EQ(::kill(static_cast<pid_t>(hungPid), 0), -1) << "a hung probe is not left running";

    // Points PATH at a folder that does not exist, so the bare name finds nothing either and the
    // search ends without a result.
    const PathVariable emptyPath(path(QStringLiteral("missing")).toUtf8());
    auto none = obs_merge::findFfmpeg(Clock::system(), QString());
    ASSERT_TRUE(waitUntilReady(none));
    EXPECT_EQ(resultOf(none), std::nullopt);
}

TEST_F(ObsMergeTest, RealFfmpegJoinsTwoClipsBesideTheRecording) {
    // A dotted folder with a quote, and extensions that differ only in case.
    const QString folder = path(QStringLiteral("clips.v1/it's here"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString replay = folder + QStringLiteral("/Replay 1.MKV");
    const QString recording = folder + QStringLiteral("/rec 1.mkv");
    // Makes two real clips of one second at ten frames per second, so a complete join holds 2 x 10
    // = 20 frames.
    for (const QString& clip : {replay, recording}) {
        QProcess make;
        make.start(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=duration=1:size=64x48:rate=10"), QStringLiteral("-c:v"),
             QStringLiteral("mpeg4"), QStringLiteral("-f"), QStringLiteral("matroska"), clip});
        ASSERT_TRUE(make.waitForFinished(30'000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }
    const ObsMergeResult result = merge(QString(), replay, recording);
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    // The result lies beside the recording and takes its stem and extension from it, not from the
    // replay.
    EXPECT_EQ(*result.path, folder + QStringLiteral("/rec 1_with-preroll.mkv"));

    QProcess probe;
    // With -count_frames, ffprobe reads the stream and counts what is there, so a file that merely
    // claims the right length would not pass. The csv option strips the labels and leaves a bare
    // number.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), *result.path});
    ASSERT_TRUE(probe.waitForFinished(30'000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "20") << "both clips, ten frames each";
    EXPECT_TRUE(QFile::exists(replay));
    EXPECT_TRUE(QFile::exists(recording));
}

TEST_F(ObsMergeTest, FfmpegFailuresRemoveThePartialOutputAndReportTheErrorTail) {
    const QString replay = path(QStringLiteral("replay.mkv"));
    const QString recording = path(QStringLiteral("recording.mkv"));
    writeFile(replay, "pre-roll");
    writeFile(recording, "main");
    const QString output = path(QStringLiteral("recording_with-preroll.mkv"));
    const QString longError = QString(300, QLatin1Char('a')) + QString(200, QLatin1Char('z'));

    struct Case {
        QString body;
        QString error;
    };
    // The first run fails after writing part of the output. The second exits with 0 but leaves an
    // empty file, which counts as a failure too. The third prints 500 characters, of which the
    // message keeps the last 200, all z.
    const Case cases[] = {
        {QStringLiteral("printf partial > \"$out\"; echo 'Invalid data found' >&2; exit 3"),
         QStringLiteral("ffmpeg exit 3: Invalid data found")},
        {QStringLiteral(": > \"$out\"; echo '  nothing written ' >&2; exit 0"),
         QStringLiteral("ffmpeg exit 0: nothing written")},
        {QStringLiteral("echo ") + longError + QStringLiteral(" >&2; exit 1"),
         QStringLiteral("ffmpeg exit 1: ") + QString(200, QLatin1Char('z'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const ObsMergeResult result = merge(fakeFfmpeg(c.body), replay, recording);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(QFile::exists(output)) << "a failed run leaves no output";
        EXPECT_EQ(readFile(replay), "pre-roll");
        EXPECT_EQ(readFile(recording), "main");
    }

    // The exact argument list, the list file, and the temporary folder's name.
    const QStringList args = QString::fromUtf8(readFile(path(QStringLiteral("args.txt"))))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Nine fixed options, the list file, -c, copy and the output make 13. Index 9 here is the
    // argument the script reads as ${10}, since the shell counts from 1.
    ASSERT_EQ(args.size(), 13);
    EXPECT_EQ(args.mid(0, 9),
              (QStringList{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                           QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"),
                           QStringLiteral("0"), QStringLiteral("-i")}));
    const QFileInfo list(args[9]);
    EXPECT_EQ(list.fileName(), QStringLiteral("list.txt"));
    EXPECT_TRUE(list.dir().dirName().startsWith(QStringLiteral("vk_obs_")));
    // Section 0 to -2 drops the last path component, so the folder must sit directly in the
    // system's temporary directory.
    EXPECT_EQ(list.dir().absolutePath().section(QLatin1Char('/'), 0, -2), QDir::tempPath());
    EXPECT_FALSE(list.dir().exists()) << "the temporary folder is removed";
    EXPECT_EQ(args.mid(10), (QStringList{QStringLiteral("-c"), QStringLiteral("copy"), output}));
    // The replay comes first because the concat list is played from top to bottom and the pre-roll
    // belongs before the recording.
    EXPECT_EQ(readFile(path(QStringLiteral("list-copy.txt"))),
              QStringLiteral("file '%1'\nfile '%2'\n").arg(replay, recording).toUtf8());
}

TEST_F(ObsMergeTest, HungFfmpegIsKilledAndItsOutputRemoved) {
    const QString replay = path(QStringLiteral("r.mp4"));
    const QString recording = path(QStringLiteral("m.mp4"));
    writeFile(replay, "pre");
    writeFile(recording, "main");
    // The script still answers the -version probe, so only the merge run hangs. The exec makes
    // ff.pid the id of the process that must be killed, not of a shell that started it.
    const QString ffmpeg =
        fakeFfmpeg(QStringLiteral("printf partial > \"$out\"; echo $$ > '%1/ff.pid'; exec sleep 30")
                       .arg(dir.path()));
    MergeLimits limits = kQuickLimits;
    // Well below the script's 30 seconds of sleep, yet long enough for it to write the partial
    // output and its pid first.
    limits.ffmpegTimeoutMs = 1'500;
    const ObsMergeResult result = merge(ffmpeg, replay, recording, limits);
    EXPECT_EQ(result.error, QStringLiteral("ffmpeg timeout"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("m_with-preroll.mp4"))));
    const qint64 pid = readFile(path(QStringLiteral("ff.pid"))).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1);
    // A killed process that nobody has waited for still exists for kill(), so ESRCH shows that it
    // was reaped as well. Keep this directly after the kill() check, as another system call could
    // change errno.
    EXPECT_EQ(errno, ESRCH) << "ffmpeg was killed and reaped";
}

TEST_F(ObsMergeTest, RefusalsBeforeFfmpegRuns) {
    const QString ffmpeg = fakeFfmpeg(QStringLiteral("printf merged > \"$out\""));
    writeFile(path(QStringLiteral("a.mp4")), "pre");
    writeFile(path(QStringLiteral("b.mkv")), "main");
    writeFile(path(QStringLiteral("c.mkv")), "main");
    writeFile(path(QStringLiteral("c_with-preroll.mkv")), "someone else's file");
    writeFile(path(QStringLiteral("d.mkv")), "pre");

    struct Case {
        QString replay;
        QString recording;
        QString error;
    };
    // The list file has one line per clip, so a line break inside a path would split its entry.
    // The paths with a line feed, carriage return or null character name no existing file, yet
    // they are reported as invalid-path: that check has to come before the one for missing files.
    const Case cases[] = {
        {path(QStringLiteral("a.mp4")), path(QStringLiteral("b.mkv")),
         QStringLiteral("format-mismatch: .mp4 / .mkv")},
        {path(QStringLiteral("gone.mkv")), path(QStringLiteral("b.mkv")),
         QStringLiteral("file-missing: ") + path(QStringLiteral("gone.mkv"))},
        {path(QStringLiteral("d.mkv")), path(QStringLiteral("c.mkv")),
         QStringLiteral("output-exists: ") + path(QStringLiteral("c_with-preroll.mkv"))},
        {path(QStringLiteral("d.mkv")), path(QStringLiteral("b.mkv\nfile '/etc/passwd'")),
         QStringLiteral("invalid-path: ") + path(QStringLiteral("b.mkv\nfile '/etc/passwd'"))},
        {path(QStringLiteral("d.mkv\r")), path(QStringLiteral("b.mkv")),
         QStringLiteral("invalid-path: ") + path(QStringLiteral("d.mkv\r"))},
        {path(QStringLiteral("d.mkv")) + QChar(u'\0'), path(QStringLiteral("b.mkv")),
         QStringLiteral("invalid-path: ") + path(QStringLiteral("d.mkv")) + QChar(u'\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_EQ(merge(ffmpeg, c.replay, c.recording).error, c.error);
    }
    // The script writes args.txt on any run other than a -version probe, so its absence shows that
    // no merge was started.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("args.txt")))) << "ffmpeg never ran";
    EXPECT_EQ(readFile(path(QStringLiteral("c_with-preroll.mkv"))), "someone else's file");

    // This folder holds fake-ffmpeg but nothing called ffmpeg, so the bare name is not found. The
    // two files pass the earlier checks, which leaves the search as the reason for the refusal.
    PathVariable emptyPath(dir.path().toUtf8());
    EXPECT_EQ(merge(QString(), path(QStringLiteral("d.mkv")), path(QStringLiteral("b.mkv"))).error,
              QStringLiteral("no-ffmpeg"));
}

TEST_F(ObsMergeTest, DottedFolderAndNoExtensionAppendsTheSuffix) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("obs.d"))));
    // The only dot near the end is in the folder name. Cutting at the last dot of the whole path
    // would give obs_with-preroll.d/recording, in a folder that does not exist; the suffix has to
    // go after the file name.
    const QString replay = path(QStringLiteral("obs.d/replay"));
    const QString recording = path(QStringLiteral("obs.d/recording"));
    writeFile(replay, "pre");
    writeFile(recording, "main");
    const ObsMergeResult result =
        merge(fakeFfmpeg(QStringLiteral("printf merged > \"$out\"")), replay, recording);
    EXPECT_EQ(result.path, recording + QStringLiteral("_with-preroll"));
    // After a successful run the output stays in place with what ffmpeg wrote.
    EXPECT_EQ(readFile(recording + QStringLiteral("_with-preroll")), "merged");
}

}  // namespace
}  // namespace varnek
