/*
 * Runs the text-to-speech service against a real speech-dispatcher daemon and checks that the
 * preview is spoken with a Chinese and then an English voice. The daemon is private to the test:
 * its configuration, home, log and socket lie in a temporary directory, and the client finds it
 * through SPEECHD_ADDRESS. A wrapper around the real engine notes the requested voices and counts
 * the finished texts, which the test waits for. Where the daemon cannot be started, the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>

#include <atomic>
#include <memory>

#include "clock/clock.h"
#include "platform/audio/qt_speech_engine.h"
#include "services/tts/tts_service.h"
#include "support/eventually.h"

// GCC tells of AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define VARNEK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature could not
// parse the call, even behind a defined() on the same line.
#define VARNEK_ADDRESS_SANITIZER 1
#endif
#endif

namespace varnek {
namespace {

const char kSkipReason[] = "no text-to-speech engine";
const QString kSystemConfig = QStringLiteral("/etc/speech-dispatcher");

// A speech-dispatcher of the test's own, with espeak-ng and its sound going to libao's null
// output: test machines have no sound card, and a daemon that cannot play never finishes.
class PrivateSpeechDispatcher {
public:
    // Each early return leaves m_started false, which the test turns into a skip. The program, the
    // system configuration and Qt's speechd plugin must all be present.
    PrivateSpeechDispatcher() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
        if (program.isEmpty() || !QDir(kSystemConfig).exists() ||
            !QTextToSpeech::availableEngines().contains(QStringLiteral("speechd"))) {
            return;
        }
        const QString config = m_dir.filePath(QStringLiteral("config"));
        // The setting below is appended to a copy, so the machine's own configuration stays as it
        // is.
        copyTree(kSystemConfig, config);
        QFile settings(config + QStringLiteral("/speechd.conf"));
        if (!settings.open(QIODevice::Append)) {
            return;
        }
        // The leading newline keeps the setting on a line of its own even if the copied file does
        // not end with one.
        settings.write("\nAudioOutputMethod \"libao\"\n");
        settings.close();
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        // libao reads this file from the home directory, so it takes effect only because HOME is
        // changed in the daemon's environment below.
        QFile libao(home + QStringLiteral("/.libao"));
        if (!libao.open(QIODevice::WriteOnly)) {
            return;
        }
        libao.write("default_driver=null\n");
        libao.close();

        m_socket = m_dir.filePath(QStringLiteral("speechd.sock"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        m_daemon.setProcessEnvironment(environment);
        QDir().mkpath(m_dir.filePath(QStringLiteral("log")));
        m_daemon.setStandardInputFile(QProcess::nullDevice());
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        // With -s the daemon stays in the foreground, so m_daemon remains the handle of the
        // running process and the destructor can end it.
        m_daemon.start(
            program, {"-s", "-t", "0", "-l", "1", "-C", config, "-L",
                      m_dir.filePath(QStringLiteral("log")), "-c", "unix_socket", "-S", m_socket});
        // A started process does not accept clients yet, so the socket file is awaited as well. If
        // the start fails, the second wait is not entered.
        m_started = m_daemon.waitForStarted(5'000) &&
                    QTest::qWaitFor([this] { return QFile::exists(m_socket); }, 30'000);
    }
    // Asks the daemon to end and kills it if it has not gone after five seconds. The members are
    // destroyed only after this body, so the process is dealt with before its directory is
    // removed.
    ~PrivateSpeechDispatcher() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5'000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5'000);
            }
        }
    }

    bool started() const { return m_started; }
    // The form that SPEECHD_ADDRESS takes: the connection method, a colon and the socket path.
    QByteArray address() const { return "unix_socket:" + m_socket.toUtf8(); }

private:
    static void copyTree(const QString& from, const QString& to) {
        QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            // Keeps the path below the root: /etc/speech-dispatcher/modules/a.conf becomes
            // modules/a.conf under the target. QFile::copy makes no directories, hence the mkpath
            // that follows.
            const QString target = to + source.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
    }

    // Declared before m_daemon and so destroyed after it.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/varnek-speechd-XXXXXX")};
    QProcess m_daemon;
    QString m_socket;
    bool m_started = false;
};

// Passes everything on to the real engine and counts the texts it reports finished.
class CountingEngine final : public SpeechEngine {
public:
    // Takes ownership of the engine but only refers to the counter, the mutex and the list, which
    // must therefore outlive this object.
    CountingEngine(std::unique_ptr<SpeechEngine> engine, std::atomic<int>& finishedCount,
                   QMutex& mutex, QStringList& voices)
        : m_engine(std::move(engine)), m_finished(finishedCount), m_mutex(mutex), m_voices(voices) {
        connect(m_engine.get(), &SpeechEngine::finished, this, [this] {
            // Counted before the signal is passed on, so whoever reacts to finished() already sees
            // the new number.
            ++m_finished;
            Q_EMIT finished();
        });
    }

    bool available() const override { return m_engine->available(); }
    QString failure() const override { return m_engine->failure(); }
    QList<SpeechVoice> voices() const override { return m_engine->voices(); }
    // The voice name is noted under the lock, and the inner block releases the lock before the
    // real engine is called.
    void speak(const SpeechRequest& request, bool urgent) override {
        {
            QMutexLocker lock(&m_mutex);
            m_voices.append(request.voiceName);
        }
        m_engine->speak(request, urgent);
    }
    void purge() override { m_engine->purge(); }

private:
    std::unique_ptr<SpeechEngine> m_engine;
    std::atomic<int>& m_finished;
    QMutex& m_mutex;
    QStringList& m_voices;
};

TEST(RealSpeechEngine, PreviewIsSpokenInChineseAndEnglish) {
#if defined(VARNEK_ADDRESS_SANITIZER)
    // speech-dispatcher's client library never hands over the daemon's reply in a process
    // under AddressSanitizer, so the engine does not open there.
    GTEST_SKIP() << kSkipReason << " under AddressSanitizer";
#endif
    // Created first and so destroyed last, after the service that talks to it.
    PrivateSpeechDispatcher daemon;
    if (!daemon.started()) {
        GTEST_SKIP() << kSkipReason;
    }
    const QByteArray previousAddress = qgetenv("SPEECHD_ADDRESS");
    // Set before the service is created, so the address is in place when its factory opens the
    // engine.
    qputenv("SPEECHD_ADDRESS", daemon.address());

    std::atomic<int> finished = 0;
    QMutex mutex;
    QStringList voices;
    TtsService service(Clock::system(), [&] {
        return std::make_unique<CountingEngine>(qt_speech_engine::open(), finished, mutex, voices);
    });
    service.init();
    // Either outcome ends the wait: voices when the engine opened, or a status when it failed.
    EXPECT_TRUE(testing::eventually(
        [&] { return !service.voices().isEmpty() || service.status().has_value(); }, 30'000));
    // The text after << is evaluated only when the expectation fails, which is when the status has
    // a value to dereference.
    EXPECT_FALSE(service.status().has_value()) << service.status()->toStdString();

    service.preview();
    // The first preview must finish before the second is requested, so the list holds the Chinese
    // voice first and the English one second.
    EXPECT_TRUE(testing::eventually([&] { return finished == 1; }));
    service.setSettings({.language = TtsLanguage::en});
    service.preview();
    EXPECT_TRUE(testing::eventually([&] { return finished == 2; }));
    // The service is shut down before the recorded voices are examined, so the list is complete by
    // then.
    service.dispose();

    QMutexLocker lock(&mutex);
    ASSERT_EQ(voices.size(), 2);
    EXPECT_TRUE(voices[0].startsWith(u"Chinese (Mandarin")) << voices[0].toStdString();
    EXPECT_TRUE(voices[1].startsWith(u"English")) << voices[1].toStdString();
    qputenv("SPEECHD_ADDRESS", previousAddress);
}

}  // namespace
}  // namespace varnek
