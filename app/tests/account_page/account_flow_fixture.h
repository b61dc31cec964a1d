/*
 * Lets a test walk through flows of several dialogs on the account page and then inspect what was
 * stored. The page must be built first, by signInNew or showPage, because the helpers search below
 * it. Helpers that fetch a dialog wait for it, while those that read texts look once, so a test
 * waits for the page to be idle before it reads. A failed assertion in a helper leaves only that
 * helper, and the calling test runs on.
 */
#pragma once

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

#include "account_page/account_page_fixture.h"
#include "config/settings_notifier.h"
#include "config/settings_service.h"
#include "state/settings_provider.h"
#include "support/task_wait.h"
#include "ui/account/account_item.h"

namespace varnek::testing {

// The account page with a signed-in user, the settings files in the test's data folder, and
// helpers that work the page's dialogs as the user does.
class AccountFlowFixture : public AccountPageFixture {
protected:
    static constexpr const char* kPassword = "flow-password-1";

    AccountFlowFixture() {
        // The import writes through the same service that tests later load from, so both see the
        // same files. settingsFiles is declared last but is initialized before this body runs, and
        // the override is in place before a page is built.
        scope.overrideWith(cloudPreferencesImportProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudPreferencesImport>(s.read(settingsProvider),
                                                            settingsFiles);
        });
    }

    // A new account of that name, signed in through the page's form.
    void signInNew(const QString& user, nlohmann::json extra = nlohmann::json::object()) {
        // Set after the caller's extra fields, so a username or password given there is replaced.
        extra["username"] = user.toStdString();
        extra["password"] = kPassword;
        standin->addAccount(extra);
        showPage(false);
        // The captcha has to be on screen before the form is sent, since submitCredentials types
        // its code.
        ASSERT_TRUE(waitForCaptcha());
        submitCredentials(user, QString::fromLatin1(kPassword));
        ASSERT_TRUE(eventually([this] { return shown(QStringLiteral("accountPanel")) && idle(); }));
    }

    // The dialog of that name once it shows.
    QDialog* dialog(const QString& name) {
        QDialog* found = nullptr;
        EXPECT_TRUE(eventually([&] {
            // Cleared on each poll, so that a dialog seen earlier and closed since is not
            // returned. Successive steps of a flow reuse one name, which is why visibility decides
            // among the matches. After a timeout the result is null.
            found = nullptr;
            for (QDialog* candidate : page->findChildren<QDialog*>(name)) {
                found = candidate->isVisible() ? candidate : found;
            }
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }
    // Looks once without waiting, so a false answer means something only when the page has
    // settled.
    bool dialogShown(const QString& name) const {
        for (QDialog* candidate : page->findChildren<QDialog*>(name)) {
            if (candidate->isVisible()) {
                return true;
            }
        }
        return false;
    }

    // Fills the fields dialog's fields in order and presses OK.
    void answerFields(const QStringList& values) {
        QDialog* fields = dialog(QStringLiteral("fieldsDialog"));
        ASSERT_NE(fields, nullptr);
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Values go to field0, field1 and so on: a password and a code fill the first two.
            // Fields beyond the list keep their text, and a value without a field fails the test.
            auto* edit = fields->findChild<QLineEdit*>(QStringLiteral("field%1").arg(i));
            ASSERT_NE(edit, nullptr) << i;
            edit->setText(values.at(i));
        }
        press(fields, QStringLiteral("ok"));
    }
    void press(QDialog* owner, const QString& button) {
        // Turns a null from dialog() into a test failure, which lets choose() pass its result
        // straight in.
        ASSERT_NE(owner, nullptr);
        auto* found = owner->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // The choice dialog's options: their texts, and "(disabled)" after the ones that are.
    QStringList options(QDialog* choice) {
        QStringList texts;
        // Stops at the first missing number, so the options must be numbered from 0 without gaps.
        for (int i = 0;; ++i) {
            auto* option = choice->findChild<QPushButton*>(QStringLiteral("option%1").arg(i));
            if (option == nullptr) {
                return texts;
            }
            texts.append(option->text() +
                         (option->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
    }
    void choose(int index) {
        press(dialog(QStringLiteral("choiceDialog")), QStringLiteral("option%1").arg(index));
    }

    QString rowSubtitle(const QString& row) {
        return find<AccountItem>(row)->accessibleDescription();
    }
    // A hidden label counts as no message, so text left in it is not reported.
    QString message() const {
        return shown(QStringLiteral("message")) ? textOf(QStringLiteral("message")) : QString();
    }
    QString pageError() const {
        return shown(QStringLiteral("pageError")) ? textOf(QStringLiteral("pageError")) : QString();
    }

    // Every file of the data folder with its content.
    std::map<std::string, std::string> dataFiles() const {
        std::map<std::string, std::string> files;
        QDirIterator it(dataDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // QFile's fileName() is the path it was opened with, so the keys are full paths and
            // tests look them up with dataDir.filePath().
            files[file.fileName().toStdString()] = file.readAll().toStdString();
        }
        return files;
    }

    QString storedSession() {
        return settle(secrets->read(QString::fromLatin1(CloudAccount::kSessionKey))).value;
    }

    std::shared_ptr<const SettingsService> settingsFiles =
        std::make_shared<const SettingsService>(dataDir.path(), secrets);
};

}  // namespace varnek::testing
