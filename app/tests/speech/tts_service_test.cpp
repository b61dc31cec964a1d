/*
 * Drives the text-to-speech service with a scripted engine and checks what reaches that engine, in
 * which order and with which voice. The service runs its engine on a worker thread, so the tests
 * wait for results and let the worker drain before they claim that nothing more was spoken. A text
 * counts as being spoken until the test finishes it. Time for the worker's handshake comes from a
 * virtual clock. Failures to open, missing voices and shutdown are covered as well.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <memory>

#include "services/tts/tts_service.h"
#include "support/eventually.h"
#include "support/fakes/scripted_speech_engine.h"
#include "support/log_capture.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::EngineScript;
using testing::ScriptedEngine;

// Mei comes before Yu, so the first Chinese voice is the expected choice. Korean has no voice
// here, which the fallback test relies on.
const QList<SpeechVoice> kVoices = {{"Mei", "zh-CN"}, {"Anna", "en-US"}, {"Yu", "zh-TW"}};

class TtsServiceTest : public ::testing::Test {
protected:
    TtsServiceTest() {
        script.voices = kVoices;
        service.setSettings({.enabled = true});
    }

    // Starts the worker and waits until it has opened its engine.
    void start() {
        // Waits for the voices to arrive, so it suits only a script that has some. The tests of a
        // failing start call init() themselves.
        service.init();
        ASSERT_TRUE(testing::eventually([this] { return !service.voices().isEmpty(); }));
    }
    // Compares the whole history and not just the last text, so an extra or misplaced one fails
    // too. The event loop runs during the wait.
    bool spokenBecomes(const QStringList& texts) {
        return QTest::qWaitFor([&] { return script.spokenTexts() == texts; },
                               testing::kEventuallyMs);
    }
    // Lets every command already sent reach the worker and be handled.
    void settle() {
        // Events are processed on both sides of the drain: first those waiting on this thread,
        // then the ones the worker sent back meanwhile.
        QCoreApplication::processEvents();
        script.drain();
        QCoreApplication::processEvents();
    }

    // The script and the clock are declared before the service and so outlive it, since the
    // service and its engine refer to them.
    EngineScript script;
    testing::VirtualClock clock;
    TtsService service{clock, [this] { return std::make_unique<ScriptedEngine>(script); }};
};

TEST_F(TtsServiceTest, TextsWaitTheirTurnAndTheOldestWaitingOneGoes) {
    start();
    // Text 1 is being spoken and six texts can wait. When text 8 arrives, 2 to 7 are waiting, so
    // text 2 is dropped.
    for (int i = 1; i <= 8; ++i) {
        service.speak(QStringLiteral("text %1").arg(i));
    }
    ASSERT_TRUE(spokenBecomes({"text 1"}));
    settle();
    EXPECT_EQ(script.spokenTexts(), QStringList({"text 1"}));  // one text at a time

    QStringList expected = {"text 1"};
    // Starts at 3 because text 2 has lost its place. Finishing one text must release exactly the
    // next one.
    for (int i = 3; i <= 8; ++i) {
        script.finishCurrent();
        expected.append(QStringLiteral("text %1").arg(i));
        ASSERT_TRUE(spokenBecomes(expected));
    }
    script.finishCurrent();
    settle();
    EXPECT_EQ(script.spokenTexts(), expected);
}

TEST_F(TtsServiceTest, StopSilencesAndDropsTheQueueButNotWhatFollows) {
    start();
    service.stop();  // nothing is being spoken: no effect on the next text
    service.speak(QStringLiteral("a"));
    service.speak(QStringLiteral("b"));
    service.speak(QStringLiteral("c"));
    ASSERT_TRUE(spokenBecomes({"a"}));
    const int purgesBefore = script.purgeCount();

    // Text a is never finished by the script, so d can be spoken only because stop() freed the
    // engine. The texts b and c were waiting and are gone.
    service.stop();
    service.speak(QStringLiteral("d"));
    ASSERT_TRUE(spokenBecomes({"a", "d"}));
    EXPECT_EQ(script.purgeCount(), purgesBefore + 1);
}

TEST_F(TtsServiceTest, SpeechOffDropsAnnouncementsButNotThePreview) {
    service.setSettings({.enabled = false});
    start();
    service.speak(QStringLiteral("announcement"));
    // Being urgent does not help a blank text. The purge count of 1 below belongs to the preview
    // alone.
    service.speak(QStringLiteral("   "), true);
    service.preview();
    ASSERT_TRUE(spokenBecomes({"Dovran防灾，语音播报正常。这是一条测试播报。"}));
    EXPECT_EQ(script.urgent, QList<bool>{true});
    EXPECT_EQ(script.purgeCount(), 1);  // urgent: the engine is silenced before it speaks

    // Settings are replaced as a whole, so enabled is stated again next to the new language.
    service.setSettings({.enabled = false, .language = TtsLanguage::en});
    script.finishCurrent();
    service.preview();
    ASSERT_TRUE(spokenBecomes(
        {"Dovran防灾，语音播报正常。这是一条测试播报。",
         "Varnek disaster prevention. Voice announcement test, all systems normal."}));
}

TEST_F(TtsServiceTest, VoiceFallsBackToTheLanguageThenToItsLocale) {
    start();
    // There is no voice called Ghost, so the choice falls to Mei, the first one for the language.
    // The rate of 1.25 must arrive as speed 3 in the markup and as 0.3 for the engine, and the
    // volume of 0.5 as level 50.
    service.setSettings({.enabled = true, .voiceName = "Ghost", .rate = 1.25, .volume = 0.5});
    ASSERT_TRUE(service.pickedVoice().has_value());
    EXPECT_EQ(service.pickedVoice()->name, u"Mei");
    service.speak(QStringLiteral("a&b"));
    ASSERT_TRUE(spokenBecomes({"a&b"}));

    service.setSettings({.enabled = true, .language = TtsLanguage::ko, .voiceName = "Anna"});
    EXPECT_EQ(service.pickedVoice()->name, u"Anna");  // a named voice wins over the language
    // Leaving out the voice name clears Anna. No voice speaks Korean, so none is picked and the
    // request carries only the locale.
    service.setSettings({.enabled = true, .language = TtsLanguage::ko});
    EXPECT_FALSE(service.pickedVoice().has_value());
    script.finishCurrent();
    service.speak(QStringLiteral("안녕"));
    ASSERT_TRUE(spokenBecomes({"a&b", "안녕"}));

    // The worker writes to the same list, so the references below are used while the lock is held.
    QMutexLocker lock(&script.mutex);
    const SpeechRequest& named = script.spoken[0];
    EXPECT_EQ(named.voiceName, u"Mei");
    EXPECT_EQ(named.localeCode, u"zh-CN");
    EXPECT_EQ(
        named.markup,
        uR"(<voice required="Name=Mei"><rate speed="3"><volume level="50">a&amp;b</volume></rate></voice>)");
    EXPECT_DOUBLE_EQ(named.rate, 0.3);
    EXPECT_DOUBLE_EQ(named.pitch, 0.0);
    EXPECT_DOUBLE_EQ(named.volume, 0.5);
    const SpeechRequest& byLocale = script.spoken[1];
    EXPECT_EQ(byLocale.voiceName, QString());
    EXPECT_EQ(byLocale.localeCode, u"ko-KR");
    EXPECT_EQ(byLocale.markup, uR"(<voice required="Language=412">안녕</voice>)");
    EXPECT_DOUBLE_EQ(byLocale.volume, 1.0);
}

TEST_F(TtsServiceTest, WorkerThatDoesNotAnswerIsEnded) {
    // Nothing runs the event loop between here and the advance, so an answer from the worker
    // cannot be taken in before the time is up.
    service.init();
    // Five seconds pass before the UI thread hears from the worker.
    clock.advance(TtsService::kHandshakeMs);
    EXPECT_EQ(service.status(), u"语音线程没响应");
    EXPECT_TRUE(testing::eventually([this] { return script.endedOnItsThread; }));
    // Even the preview, which ignores the enabled setting, is dropped once the worker has been
    // given up.
    service.preview();
    settle();
    EXPECT_TRUE(script.spokenTexts().isEmpty());
}

TEST_F(TtsServiceTest, MissingEngineOrVoicesAreReported) {
    script.failure = QStringLiteral("no text-to-speech engine");
    {
        // In place before init(), so that it catches the warning logged when the engine fails to
        // open.
        testing::LogCapture log;
        service.init();
        ASSERT_TRUE(testing::eventually([this] { return service.status().has_value(); }));
        EXPECT_EQ(service.status(), u"系统里没有可用的语音合成");
        EXPECT_EQ(log.warnings(), QStringList({"speech unavailable: no text-to-speech engine"}));
    }
    service.preview();
    settle();
    EXPECT_TRUE(script.spokenTexts().isEmpty());

    // Has no failure but also no voices. This is reported in the status too, yet unlike a failed
    // engine it still speaks.
    EngineScript silent;
    TtsService voiceless(clock, [&silent] { return std::make_unique<ScriptedEngine>(silent); });
    voiceless.init();
    ASSERT_TRUE(testing::eventually([&] { return voiceless.status().has_value(); }));
    EXPECT_EQ(voiceless.status(), u"系统里没有安装任何语音嗓音");
    // The engine's own voice speaks what the language asks for.
    voiceless.preview();
    ASSERT_TRUE(testing::eventually([&] { return silent.spokenTexts().size() == 1; }));
    // Declared after the voiceless service, so the lock is released before that service is
    // destroyed.
    QMutexLocker lock(&silent.mutex);
    EXPECT_EQ(silent.spoken[0].localeCode, u"zh-CN");
    EXPECT_TRUE(silent.spoken[0].markup.startsWith(uR"(<voice required="Language=804">)"));
}

TEST_F(TtsServiceTest, DisposeEndsTheWorkerAndSilencesTheService) {
    start();
    // The text is still being spoken when dispose() is called, which accounts for the single purge
    // below.
    service.speak(QStringLiteral("a"));
    ASSERT_TRUE(spokenBecomes({"a"}));
    service.dispose();
    // Joined: the engine was closed on the worker's thread before dispose returned.
    EXPECT_TRUE(script.endedOnItsThread);
    EXPECT_EQ(script.purgeCount(), 1);
    service.speak(QStringLiteral("b"));
    service.preview();
    settle();
    EXPECT_EQ(script.spokenTexts(), QStringList({"a"}));
    // An orderly shutdown is not a failure, so no status is left behind.
    EXPECT_FALSE(service.status().has_value());
}

}  // namespace
}  // namespace varnek
