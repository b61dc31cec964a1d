#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "account_page/account_flow_fixture.h"
#include "services/account/cloud_preferences.h"
#include "support/local_time_zone.h"
#include "support/log_capture.h"
#include "support/totp.h"

using namespace Qt::StringLiterals;

namespace varnek::testing {
namespace {

using AccountSecurityTest = AccountFlowFixture;

// Needs a dialog that exists and has a help label; a null one is not caught here.
QString helpOf(QDialog* dialog) {
    return dialog->findChild<QLabel*>(u"help"_s)->text();
}

TEST(TotpTest, RfcVectors) {
    const QByteArray key = "12345678901234567890";
    const std::pair<qint64, const char*> vectors[] = {
        {59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
        {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"}};
    for (const auto& [seconds, code] : vectors) {
        // codeAt takes milliseconds, so 59 goes in as 59000. The codes are compared as text
        // because one of them starts with a zero.
        EXPECT_EQ(totp::codeAt(key, seconds * 1000, 8), QString::fromLatin1(code)) << seconds;
    }
    // The SHA-256 case uses a 32-byte key, where the SHA-1 cases above use 20 bytes.
    EXPECT_EQ(
        totp::codeAt("12345678901234567890123456789012", 59'000, 8, QCryptographicHash::Sha256),
        u"46119246"_s);
    // Ten letters carry 50 bits, enough for the six bytes of "foobar"; the equals signs are
    // padding and must add nothing to the result.
    EXPECT_EQ(totp::base32Bytes(u"MZXW6YTBOI======"_s), QByteArray("foobar"));
}

// Switching on, cancelled at the code and then carried through, the recovery codes, and off
// again with one of them; nothing typed or received reaches the log.
TEST_F(AccountSecurityTest, TwoStepOnAndOffWithoutLoggingASecret) {
    LogCapture log;
    // Gathers each text that must stay out of the logs, to be searched for at the end. The name
    // hides the fixture's secure store within this test.
    QStringList secrets{QString::fromLatin1(kPassword)};
    signInNew(u"guard"_s);
    EXPECT_EQ(rowSubtitle(u"twoStep"_s), u"Disabled"_s);

    click(u"twoStep"_s);
    // The password and code steps both use the name fieldsDialog, so the title and the field's
    // accessible name show which step is open.
    QDialog* password = dialog(u"fieldsDialog"_s);
    EXPECT_EQ(password->windowTitle(), u"Enable two-step verification"_s);
    EXPECT_EQ(password->findChild<QLineEdit*>(u"field0"_s)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->findChild<QLineEdit*>(u"field0"_s)->accessibleName(), u"Password"_s);
    answerFields({QString::fromLatin1(kPassword)});
    QDialog* key = dialog(u"fieldsDialog"_s);
    EXPECT_TRUE(helpOf(key).startsWith(
        u"Add this key to your authenticator and use its six-digit time-based code.\n\n"_s));
    EXPECT_EQ(key->findChild<QLineEdit*>(u"field0"_s)->accessibleName(),
              u"Authenticator or recovery code"_s);
    EXPECT_EQ(key->findChild<QLineEdit*>(u"field0"_s)->echoMode(), QLineEdit::Normal);
    // The help text is a sentence, a blank line and the key, so section 1 is the key alone. It
    // counts as a secret even though this attempt is cancelled.
    secrets.append(helpOf(key).section(u"\n\n"_s, 1));
    press(key, u"cancel"_s);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rowSubtitle(u"twoStep"_s), u"Disabled"_s);
    EXPECT_FALSE(dialogShown(u"recoveryCodesDialog"_s));

    click(u"twoStep"_s);
    answerFields({QString::fromLatin1(kPassword)});
    // Read again from the second attempt's dialog, because the code must be computed from the key
    // now on offer and not from the cancelled one.
    const QString secret = helpOf(dialog(u"fieldsDialog"_s)).section(u"\n\n"_s, 1);
    const QString code = totp::codeNow(secret);
    secrets << secret << code;
    answerFields({code});
    QDialog* codes = dialog(u"recoveryCodesDialog"_s);
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->windowTitle(), u"Recovery codes"_s);
    const QString shownCodes = codes->findChild<QLabel*>(u"codes"_s)->text();
    ASSERT_TRUE(shownCodes.startsWith(u"Store these safely. Each code can be used once.\n\n"_s));
    // The codes follow the blank line, one on each line.
    const QStringList recovery = shownCodes.section(u"\n\n"_s, 1).split(u'\n');
    ASSERT_EQ(recovery.size(), 10);
    secrets += recovery;
    press(codes, u"copy"_s);
    // The clipboard gets the ten codes only, without the sentence above them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), recovery.join(u'\n'));
    QTest::keyClick(codes, Qt::Key_Escape);
    codes->close();
    EXPECT_TRUE(codes->isVisible()) << "only its buttons close it";
    EXPECT_FALSE(idle()) << "the flow waits for it";
    press(codes, u"ok"_s);
    // Both conditions are polled together, so the test goes on only when the flow has ended and
    // the row shows the new state.
    ASSERT_TRUE(eventually([this] { return idle() && rowSubtitle(u"twoStep"_s) == u"Enabled"_s; }));

    // With two-step on, deletion asks for a code too.
    click(u"deleteAccount"_s);
    QDialog* deletion = dialog(u"fieldsDialog"_s);
    EXPECT_NE(deletion->findChild<QLineEdit*>(u"field1"_s), nullptr);
    press(deletion, u"cancel"_s);
    ASSERT_TRUE(waitIdle());

    click(u"twoStep"_s);
    QDialog* off = dialog(u"fieldsDialog"_s);
    EXPECT_EQ(off->windowTitle(), u"Disable two-step verification"_s);
    // A recovery code is accepted in field1 in place of one from the authenticator.
    answerFields({QString::fromLatin1(kPassword), recovery.at(4)});
    ASSERT_TRUE(
        eventually([this] { return idle() && rowSubtitle(u"twoStep"_s) == u"Disabled"_s; }));
    EXPECT_EQ(pageError(), QString());

    const QString logged = (log.warnings() + log.infos()).join(u'\n') + standin->log();
    for (const QString& secretText : secrets) {
        // Each string contains the empty string, so an empty entry would make the search below
        // meaningless; it would also mean that a secret was not read from its dialog.
        ASSERT_FALSE(secretText.isEmpty());
        EXPECT_FALSE(logged.contains(secretText)) << secretText.toStdString();
    }
}

TEST_F(AccountSecurityTest, DevicesRevokeAndRestoreByOneEncodedSegment) {
    // The list prints local dates. In UTC the timestamp 1772625600000 is noon on March 4, 2026,
    // whatever zone the machine uses.
    const LocalTimeZone utc("UTC0");
    signInNew(u"owner"_s);
    // An id with slashes and dots would split into several path segments if it were put into a URL
    // as it stands.
    standin->addDevice(
        {{"username", "owner"}, {"deviceId", "a/../me"}, {"lastLogin", 1772625600000}});
    standin->addDevice({{"username", "owner"},
                        {"deviceId", "old-laptop"},
                        {"lastLogin", 1700000000000},
                        {"revoked", true}});
    // The list marks this machine's own entry by its id, so the expected text has to be built from
    // the identity in use.
    const QString thisDevice = settle(scope.read(cloudApiProvider).identity()).deviceId;

    click(u"devices"_s);
    QDialog* list = dialog(u"choiceDialog"_s);
    EXPECT_EQ(list->windowTitle(), u"Signed-in devices"_s);
    // The current device comes first and cannot be chosen. old-laptop has a last login too, but
    // being revoked it shows "Disabled" instead of a date.
    EXPECT_EQ(options(list), (QStringList{thisDevice + u" · Current device (disabled)"_s,
                                          u"a/../me · Mar 4, 2026"_s, u"old-laptop · Disabled"_s}));
    choose(1);
    QDialog* action = dialog(u"choiceDialog"_s);
    EXPECT_EQ(action->windowTitle(), u"a/../me"_s);
    EXPECT_EQ(options(action), QStringList{u"Revoke device"_s});
    choose(0);
    ASSERT_TRUE(eventually([this] { return idle() && message() == u"Done."_s; }))
        << pageError().toStdString() << standin->log().mid(logStart).toStdString();
    // The slashes travel as %2F while the dots stay as they are, so the whole id remains one
    // segment.
    EXPECT_EQ(requestCount(u"PUT /v1/accounts/devices/a%2F..%2Fme 200"_s), 1);

    click(u"devices"_s);
    EXPECT_EQ(options(dialog(u"choiceDialog"_s)).at(1), u"a/../me · Disabled"_s);
    // Index 2 is old-laptop, which began as revoked, so its only action is the opposite one.
    choose(2);
    EXPECT_EQ(options(dialog(u"choiceDialog"_s)), QStringList{u"Restore device"_s});
    choose(0);
    ASSERT_TRUE(eventually([this] { return idle() && message() == u"Done."_s; }));
    // Read from the service's own state, which shows that each request changed the device it was
    // meant for and left the other alone.
    const nlohmann::json devices = standin->state().at("devices").at("owner");
    EXPECT_EQ(devices.at("a/../me").at("revoked"), true);
    EXPECT_EQ(devices.at("old-laptop").at("revoked"), false);
}

TEST_F(AccountSecurityTest, ARevokedDeviceIsRefusedAtSignIn) {
    // Read before the sign-in, so that the revoked record carries the very id this machine will
    // send.
    const QString thisDevice = settle(scope.read(cloudApiProvider).identity()).deviceId;
    standin->addAccount({{"username", "lost"}, {"password", kPassword}});
    standin->addDevice(
        {{"username", "lost"}, {"deviceId", thisDevice.toStdString()}, {"revoked", true}});
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(u"lost"_s, QString::fromLatin1(kPassword));
    // The refusal has to appear in the form itself, with the page idle again and the password
    // already accepted as correct for the account.
    EXPECT_TRUE(eventually([this] {
        return idle() && shown(u"formError"_s) &&
               textOf(u"formError"_s) == u"Access from this device or network is restricted."_s;
    }));
    EXPECT_FALSE(shown(u"accountPanel"_s));
}

TEST_F(AccountSecurityTest, BackupsCreateRestoreAndDelete) {
    signInNew(u"keeper"_s);
    SettingsNotifier& settings = scope.read(settingsProvider);
    click(u"cloudBackups"_s);
    QDialog* list = dialog(u"choiceDialog"_s);
    EXPECT_EQ(list->windowTitle(), u"Cloud backups"_s);
    EXPECT_EQ(options(list), QStringList{u"Create backup"_s});
    choose(0);
    EXPECT_EQ(dialog(u"fieldsDialog"_s)->windowTitle(), u"Create backup"_s);
    answerFields({u" mine "_s});
    ASSERT_TRUE(eventually([this] { return idle() && message() == u"Done."_s; }));
    nlohmann::json kept = standin->state().at("backups").at("keeper");
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].at("label"), " mine ") << "as typed";
    // Converting to plain json sorts the keys, so the comparison is about values and not about
    // their order.
    EXPECT_EQ(kept[0].at("settings"), nlohmann::json(CloudPreferences::encode(*settings.state())));

    // One the automatic backup made, of other settings.
    nlohmann::ordered_json other = CloudPreferences::encode(*settings.state());
    // This value marks the nightly backup: the checks after each restore look for 1.5.
    other["ttsRate"] = 1.5;
    // Sent through the signed-in account and not through the page, so that the test can set the
    // automatic flag and the settings itself.
    settle(scope.read(cloudAccountProvider)
               .authorized(u"backups"_s, {"POST", nlohmann::ordered_json{{"label", "nightly"},
                                                                         {"automatic", true},
                                                                         {"settings", other}}}));
    // Used twice, so it waits for some message and leaves its wording to the caller. It relies on
    // three lines: create, the manual backup at 1 and the automatic one at 2.
    const auto restoreNightly = [this] {
        click(u"cloudBackups"_s);
        const QStringList lines = options(dialog(u"choiceDialog"_s));
        EXPECT_EQ(lines.size(), 3);
        // The label " mine " keeps its trailing space and the separator adds two more, hence three
        // spaces before the dot. value() gives an empty string when the list is too short, so the
        // check fails without a crash.
        EXPECT_TRUE(lines.value(1).startsWith(u" mine   ·  "_s)) << lines.value(1).toStdString();
        EXPECT_TRUE(lines.value(2).startsWith(u"Automatic settings backups  ·  "_s));
        choose(2);
        QDialog* choice = dialog(u"choiceDialog"_s);
        EXPECT_EQ(choice->windowTitle(), u"nightly"_s) << "its own label";
        EXPECT_EQ(options(choice),
                  (QStringList{u"Restore to this device"_s, u"Delete cloud backup"_s}));
        choose(0);
        EXPECT_TRUE(eventually([this] { return idle() && !message().isEmpty(); }));
    };
    restoreNightly();
    EXPECT_EQ(message(), u"Done."_s);
    EXPECT_EQ(settings.state()->ttsRate, 1.5);
    EXPECT_EQ(settle(settingsFiles->load()).ttsRate, 1.5) << "settings.json saved";

    // A settings file that cannot be written: the values hold for the run, and the user is told.
    settings.update([](Settings s) {
        s.ttsRate = 1.0;
        return s;
    });
    const QString file = dataDir.filePath(u"settings.json"_s);
    // The file has to go first, because mkpath cannot create a directory where a file stands. A
    // directory at that path then makes the save fail.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    restoreNightly();
    EXPECT_EQ(settings.state()->ttsRate, 1.5);
    // Only the beginning and the end are fixed; the text between them is left open.
    EXPECT_TRUE(message().startsWith(u"Settings could not be saved: "_s))
        << message().toStdString();
    EXPECT_TRUE(
        message().endsWith(u"They apply for this run but will be lost at the next start."_s));

    click(u"cloudBackups"_s);
    // The first 1 picks the manual backup in the list, the second picks "Delete cloud backup" in
    // its menu. That "nightly" is what remains proves the right one was deleted.
    choose(1);
    choose(1);
    ASSERT_TRUE(eventually([this] { return idle() && message() == u"Done."_s; }));
    kept = standin->state().at("backups").at("keeper");
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].at("label"), "nightly");
}

TEST_F(AccountSecurityTest, ARefusedDeletionLeavesThisMachineAsItWas) {
    signInNew(u"leaver"_s);
    // Makes sure that settings.json exists, so the comparison of files below covers it.
    settle(settingsFiles->save(*scope.read(settingsProvider).state()));
    settle(scope.read(cloudAutomationProvider).setBackup(true));
    // The automatic backup that switching it on starts has been made and noted.
    const std::string automation =
        dataDir.filePath(u"cloud-automation-leaver.json"_s).toStdString();
    // The snapshot must wait for this: a digest written later would change the file and look like
    // an effect of a refused deletion.
    ASSERT_TRUE(eventually([&] {
        const auto now = dataFiles();
        return now.contains(automation) &&
               now.at(automation).find("\"backupDigest\":null") == std::string::npos;
    }));
    const auto files = dataFiles();
    ASSERT_TRUE(files.contains(dataDir.filePath(u"settings.json"_s).toStdString()));
    const QString session = storedSession();
    ASSERT_FALSE(session.isEmpty());
    // A copy of the profile, so later comparisons are against the value from before the first
    // attempt.
    const std::optional<CloudProfile> profile = *scope.watch(cloudAccountProvider);

    // Each case acts on the open dialog and names the error the page should show afterwards; an
    // empty text means none.
    struct Case {
        const char* name;
        std::function<void(QDialog*)> answer;
        QString error;
    };
    const Case cases[] = {
        {"cancel", [this](QDialog* fields) { press(fields, u"cancel"_s); }, {}},
        {"escape", [](QDialog* fields) { QTest::keyClick(fields, Qt::Key_Escape); }, {}},
        {"wrong password", [this](QDialog*) { answerFields({u"not-the-password"_s}); },
         u"The username or password is incorrect, or the account is disabled."_s},
        {"network fault",
         [this](QDialog*) {
             // Armed just before the password is sent, so that it meets the deletion request. The
             // test relies on its being used up there, since the final deletion takes the same
             // path and must succeed.
             standin->arm({{"on", "api"},
                           {"path", "/v1/accounts/me"},
                           {"status", 503},
                           {"code", "unavailable"}});
             answerFields({QString::fromLatin1(kPassword)});
         },
         u"Unable to reach the service. Try again later."_s},
    };
    // The cases share one sign-in and run in turn, so a case that changed anything would also fail
    // the ones after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(u"deleteAccount"_s);
        QDialog* fields = dialog(u"fieldsDialog"_s);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(fields->windowTitle(), u"Delete account"_s);
        EXPECT_EQ(
            helpOf(fields),
            u"This permanently deletes the account, synced settings, and all cloud backups."_s);
        EXPECT_EQ(fields->findChild<QLineEdit*>(u"field1"_s), nullptr)
            << "no code without two-step";
        c.answer(fields);
        ASSERT_TRUE(eventually([this] { return idle(); }));
        EXPECT_EQ(pageError(), c.error);
        EXPECT_TRUE(shown(u"accountPanel"_s));
        EXPECT_EQ(*scope.watch(cloudAccountProvider), profile);
        EXPECT_EQ(storedSession(), session);
        // Compares names and contents, so a file added, removed or rewritten fails the case.
        EXPECT_EQ(dataFiles(), files);
    }
    // The text leaves out the status, so refused requests count too: one for the wrong password
    // and one for the fault, none for cancel or Escape.
    EXPECT_EQ(requestCount(u"DELETE /v1/accounts/me"_s), 2) << "nothing sent when dismissed";

    // The same steps with the right password and no fault show that the refusals above came from
    // their own causes: the session is erased and the user is gone from the service.
    click(u"deleteAccount"_s);
    answerFields({QString::fromLatin1(kPassword)});
    ASSERT_TRUE(eventually([this] { return idle() && shown(u"signInForm"_s); }));
    EXPECT_TRUE(storedSession().isEmpty());
    const nlohmann::json users = standin->state().at("users");
    EXPECT_EQ(std::find(users.begin(), users.end(), "leaver"), users.end());
}

}  // namespace
}  // namespace varnek::testing
