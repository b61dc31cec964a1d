/*
 * Works the account dialogs through their widgets and checks the answers their callers receive.
 * Each ask function returns at once with a pending answer, so a test opens the dialog, finds its
 * parts by object name, clicks or types, and only then settles that answer. The last test needs no
 * dialog and checks date texts alone.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/interface_language.h"
#include "support/local_time_zone.h"
#include "support/task_wait.h"
#include "ui/account/account_dialogs.h"

using namespace Qt::StringLiterals;

namespace varnek::account_dialogs {
namespace {

// Polls until a dialog below the owner is visible. A timeout records a failure but does not end
// the test, so callers check for null before they go on. The search takes a single match, so an
// owner should have one dialog at a time.
QDialog* openDialog(const QWidget& owner) {
    QDialog* dialog = nullptr;
    EXPECT_TRUE(testing::eventually([&] {
        dialog = owner.findChild<QDialog*>();
        return dialog != nullptr && dialog->isVisible();
    }));
    return dialog;
}

TEST(AccountDialogsTest, FieldsAnswerWhatWasTypedOnlyAfterOk) {
    testing::InterfaceLanguage japanese(u"ja"_s);
    QWidget owner;
    owner.show();
    // The third value in the braces makes a field a password entry. The code field starts with "
    // 12 " and is never edited, so its spaces must come back untouched.
    auto answered =
        askFields(owner, u"Title"_s, {{u"Password"_s, {}, true}, {u"Code"_s, u" 12 "_s}},
                  u"Keep these codes."_s);
    QDialog* dialog = openDialog(owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"help"_s)->text(), u"Keep these codes."_s);
    auto* password = dialog->findChild<QLineEdit*>(u"field0"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->focusWidget(), password);
    QTest::keyClicks(password, u" pass word "_s);
    EXPECT_EQ(dialog->findChild<QPushButton*>(u"ok"_s)->text(), u"OK"_s) << "Japanese too";
    EXPECT_EQ(dialog->findChild<QPushButton*>(u"cancel"_s)->text(), u"キャンセル"_s);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
    EXPECT_EQ(testing::settle(std::move(answered)), (QStringList{u" pass word "_s, u" 12 "_s}))
        << "neither checked nor trimmed";

    // Both ways of dismissing give no list at all, which a caller can tell from OK pressed on
    // empty fields.
    for (const bool escape : {false, true}) {
        auto dismissed = askFields(owner, u"Title"_s, {{u"Name"_s, u"x"_s}});
        QDialog* again = openDialog(owner);
        ASSERT_NE(again, nullptr);
        if (escape) {
            QTest::keyClick(again, Qt::Key_Escape);
        } else {
            QTest::mouseClick(again->findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        }
        EXPECT_EQ(testing::settle(std::move(dismissed)), std::nullopt);
    }
}

TEST(AccountDialogsTest, ChoiceAnswersTheIndexOrNone) {
    // Held by pointer so that the test can destroy the owner while a choice is still pending.
    auto owner = std::make_unique<QWidget>();
    owner->show();
    auto chosen = askChoice(*owner, u"Pick"_s, {u"first"_s, u"second"_s});
    QDialog* dialog = openDialog(*owner);
    ASSERT_NE(dialog, nullptr);
    // Options count from zero: option1 is "second", and the answer is 1.
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"option1"_s), Qt::LeftButton);
    EXPECT_EQ(testing::settle(std::move(chosen)), 1);

    auto gone = askChoice(*owner, u"Pick"_s, {u"first"_s});
    ASSERT_NE(openDialog(*owner), nullptr);
    // Destroying the owner must still complete the answer, or a flow waiting for it would never go
    // on.
    owner.reset();
    EXPECT_EQ(testing::settle(std::move(gone)), std::nullopt) << "the owner took it along";
}

TEST(AccountDialogsTest, MediumDatesInEachLanguage) {
    // POSIX zone strings count hours west of Greenwich, so -9 means nine hours ahead. 20:00 UTC
    // becomes 05:00 the next day, and a date formed in UTC would show the 5th.
    const testing::LocalTimeZone tokyo("JST-9");
    // 2024-01-05 20:00 UTC is already the 6th in Tokyo.
    const qint64 instant = 1'704'484'800'000;
    EXPECT_EQ(mediumDate(instant, TextLanguage::en), u"Jan 6, 2024"_s);
    EXPECT_EQ(mediumDate(instant, TextLanguage::zh), u"2024年1月6日"_s);
    EXPECT_EQ(mediumDate(instant, TextLanguage::ja), u"2024年1月6日"_s);
    EXPECT_EQ(mediumDate(instant, TextLanguage::ko), u"2024. 1. 6."_s);
}

}  // namespace
}  // namespace varnek::account_dialogs
