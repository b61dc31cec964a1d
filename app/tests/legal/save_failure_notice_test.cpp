/*
 * Tests what happens when settings cannot be written: a modal notice offers to retry or to carry
 * on, and the pending task ends with true once the file is written or false when the user gives
 * up. The fixture blocks the data folder with a plain file, so a test chooses the moment at which
 * saving begins to work. The task needs the event loop, hence the order throughout: start the
 * save, wait for the notice, press a button, wait for the task.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "config/settings_json.h"
#include "support/eventually.h"
#include "support/fakes/fake_secure_store.h"
#include "support/task_wait.h"
#include "ui/settings/save_failure_notice.h"

namespace varnek {
namespace {

// The error stands as "E" so that its place in each sentence can be seen. The code "zhHant" has no
// wording of its own and gets the same texts as "zh".
TEST(SaveFailureNoticeTexts, PickTheLanguageOfTheCodeAndCarryTheError) {
    const struct {
        const char16_t* code;
        const char16_t* message;
        const char16_t* retry;
        const char16_t* carryOn;
    } cases[] = {
        {u"zh", u"设置未能保存：E。本次运行中照常生效，下次启动时会丢失。", u"重试", u"继续"},
        {u"zhHant", u"设置未能保存：E。本次运行中照常生效，下次启动时会丢失。", u"重试", u"继续"},
        {u"en",
         u"Settings could not be saved: E. They apply for this run but will be lost at the next "
         u"start.",
         u"Retry", u"Continue"},
        {u"ja",
         u"設定を保存できませんでした：E。今回の実行中は有効ですが、次回起動時には失われます。",
         u"再試行", u"続行"},
        {u"ko", u"설정을 저장하지 못했습니다: E. 이번 실행에는 적용되지만 다음 시작 시 사라집니다.",
         u"다시 시도", u"계속"},
    };
    // The table holds UTF-16 literals, so codes and texts are converted before they are compared.
    for (const auto& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        SCOPED_TRACE(code.toStdString());
        const SaveFailureNoticeTexts texts = saveFailureNoticeTexts(code, QStringLiteral("E"));
        EXPECT_EQ(texts.message, QString::fromUtf16(c.message));
        EXPECT_EQ(texts.retry, QString::fromUtf16(c.retry));
        EXPECT_EQ(texts.carryOn, QString::fromUtf16(c.carryOn));
    }
}

// The data folder's place is taken by a plain file, so nothing can be written below it until
// the file is gone: an unwritable folder even for a user whom permissions do not stop.
class SaveOrNotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opening for writing creates the file, and the handle closes when this function returns.
        // The file itself stays and keeps a folder of that name from being created.
        QFile blocker(dataDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        Settings settings;
        // A recognisable value, read back from the written file to show that these settings were
        // saved and not defaults.
        settings.localName = QStringLiteral("kept for this run");
        m_settings = settings;
    }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString settingsPath() const { return dataDir() + QStringLiteral("/settings.json"); }
    // Builds a new service at each call. They share the folder and the store, so a direct save and
    // the one under test meet the same obstacle.
    SettingsService service() const { return SettingsService(dataDir(), m_store); }

    // Runs the event loop until the dialog is visible or the time is up. The result is null if no
    // dialog was found by then, so callers assert on it before use.
    QDialog* waitForNotice() const {
        QDialog* notice = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                notice = m_parent.findChild<QDialog*>(QStringLiteral("saveFailureNotice"));
                return notice != nullptr && notice->isVisible();
            },
            testing::kEventuallyMs);
        return notice;
    }

    // Returns void because ASSERT_NE needs it. A missing button ends this helper alone, and the
    // test then fails at its next wait.
    static void press(QDialog& notice, const char* button) {
        auto* pushButton = notice.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(pushButton, nullptr);
        pushButton->click();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<testing::FakeSecureStore> m_store =
        std::make_shared<testing::FakeSecureStore>();
    QWidget m_parent;
    Settings m_settings;
};

TEST_F(SaveOrNotifyTest, ContinueAfterTheNoticeAnswersNotWrittenAndLeavesNothingBehind) {
    // A value here means failure. Saving once directly obtains the system's own error text, which
    // differs between platforms, so the notice can be compared with it exactly.
    const SettingsService::SaveFailure direct = QCoro::waitFor(service().save(m_settings));
    ASSERT_TRUE(direct.has_value());
    ASSERT_FALSE(direct->isEmpty());

    auto saving = saveOrNotify(m_parent, service(), m_settings, QStringLiteral("en"));
    QDialog* notice = waitForNotice();
    ASSERT_NE(notice, nullptr);
    const QString message = notice->findChild<QLabel*>(QStringLiteral("message"))->text();
    EXPECT_EQ(message, saveFailureNoticeTexts(u"en", *direct).message);
    EXPECT_TRUE(notice->isModal());
    // The task stays open as long as the notice does: the caller learns nothing before the user
    // has chosen.
    EXPECT_FALSE(saving.isReady());

    press(*notice, "continue");
    ASSERT_TRUE(testing::waitUntilReady(saving));
    // Carrying on gives false, since the settings are in use for this run but not on disk.
    EXPECT_FALSE(testing::resultOf(saving));
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_EQ(m_parent.findChild<QDialog*>(QStringLiteral("saveFailureNotice")), nullptr);
}

TEST_F(SaveOrNotifyTest, RetrySavesAgainAndAsksAgainUntilTheFileIsWritten) {
    auto saving = saveOrNotify(m_parent, service(), m_settings, QStringLiteral("ko"));
    QDialog* first = waitForNotice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findChild<QPushButton*>(QStringLiteral("retry"))->text(),
              QStringLiteral("다시 시도"));

    // Still blocked: the retry fails and the notice comes back.
    const QPointer<QDialog> firstGuard(first);
    press(*first, "retry");
    // The second notice has the same object name, so without this wait the next search could find
    // the first one again.
    ASSERT_TRUE(testing::eventually([&] { return firstGuard.isNull(); }));
    QDialog* second = waitForNotice();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(saving.isReady());

    // Clears the obstacle while the second notice is still open. The following retry creates the
    // folder and writes the file, and the same task that failed twice ends with true.
    ASSERT_TRUE(QFile::remove(dataDir()));
    press(*second, "retry");
    ASSERT_TRUE(testing::waitUntilReady(saving));
    EXPECT_TRUE(testing::resultOf(saving));
    QFile written(settingsPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings_json::parse(written.readAll()).localName,
              QStringLiteral("kept for this run"));
}

TEST_F(SaveOrNotifyTest, AWritableFolderShowsNoNotice) {
    // Removing the blocker before the save gives the normal case, in which the folder does not
    // exist yet and has to be created.
    ASSERT_TRUE(QFile::remove(dataDir()));
    auto saving = saveOrNotify(m_parent, service(), m_settings, QStringLiteral("zh"));
    ASSERT_TRUE(testing::waitUntilReady(saving));
    EXPECT_TRUE(testing::resultOf(saving));
    // Looks for dialogs of whatever name, so a notice under another name would be caught too.
    EXPECT_EQ(m_parent.findChild<QDialog*>(), nullptr);
}

TEST_F(SaveOrNotifyTest, AParentRemovedWhileTheNoticeIsUpEndsTheWaitAsContinue) {
    // Has its own parent because the test destroys it halfway, which the fixture's member would
    // not allow.
    auto parent = std::make_unique<QWidget>();
    auto saving = saveOrNotify(*parent, service(), m_settings, QStringLiteral("ja"));
    QDialog* notice = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            notice = parent->findChild<QDialog*>(QStringLiteral("saveFailureNotice"));
            // It is enough that the dialog exists; it does not have to be visible to be destroyed
            // with its parent.
            return notice != nullptr;
        },
        testing::kEventuallyMs);
    ASSERT_NE(notice, nullptr);
    // Deletes the notice as a child, so no button is ever pressed. The task must still end instead
    // of waiting for good, and it gives false because nothing was written.
    parent.reset();
    ASSERT_TRUE(testing::waitUntilReady(saving));
    EXPECT_FALSE(testing::resultOf(saving));
}

}  // namespace
}  // namespace varnek
