/*
 * Walks through profile editing as a user would: the avatar choice, the file dialog if an image is
 * to be chosen, then the dialog with nickname, bio and colour. Whatever was picked on the way is
 * sent in one PUT, and only when the last dialog is confirmed. All rows of the table run on the
 * same signed-in account, so each starts from what the earlier ones saved and their order matters.
 * The profile is copied before and after each row and the two copies are compared.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

#include "account_page/account_flow_fixture.h"

using namespace Qt::StringLiterals;

namespace varnek::testing {
namespace {

using ProfileEditTest = AccountFlowFixture;

// Each case: what the user does at the avatar choice, with the file dialog, and with the texts.
TEST_F(ProfileEditTest, AvatarChoicesAndTextsAreSavedOnlyOnOk) {
    const QTemporaryDir folder;
    const QString picture = folder.filePath(u"red.png"_s);
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(red.save(picture, "png"));
    const QString notPicture = folder.filePath(u"words.png"_s);
    QFile words(notPicture);
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("no picture here");
    // Closing flushes the text to disk before the page reads the file.
    words.close();
    signInNew(u"artist"_s);

    enum class Avatar { choose, remove, dismiss };
    // The two empty optionals cancel at different dialogs. For remove and dismiss no file dialog
    // opens, so file is not looked at.
    struct Case {
        const char* name;
        Avatar avatar;
        std::optional<QString> file;       // none: the file dialog is cancelled
        std::optional<QStringList> texts;  // none: the texts' dialog is cancelled
        bool avatarAfter;                  // whether the profile has an avatar afterwards
        QString error{};
    };
    // avatarAfter depends on the rows before. The first row saves a picture, and the next four
    // keep it whether they save texts, cancel or fail. "removed" clears it, so the last row starts
    // without one and its cancelled pick must leave none.
    const Case cases[] = {
        {"picked", Avatar::choose, picture, QStringList{u" Nick "_s, u"bio"_s, u"  #112233 "_s},
         true},
        {"picked, then cancelled", Avatar::choose, picture, std::nullopt, true},
        {"file dialog cancelled", Avatar::choose, std::nullopt,
         QStringList{u"N"_s, u"b"_s, u"#445566"_s}, true},
        {"choice dismissed", Avatar::dismiss, {}, QStringList{u"M"_s, u"c"_s, u"#445566"_s}, true},
        {"not a picture", Avatar::choose, notPicture, std::nullopt, true,
         u"Check the image size, nickname, bio, and color format."_s},
        {"removed", Avatar::remove, {}, QStringList{u"N"_s, u"b"_s, u"#112233"_s}, false},
        {"picked into an empty one, then cancelled", Avatar::choose, picture, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so that the save later in the row cannot change it. The second dereference needs
        // a signed-in account, which signInNew provided.
        const CloudProfile before = **scope.watch(cloudAccountProvider);
        const int saves = requestCount(u"PUT /v1/accounts/profile"_s);
        click(u"editProfile"_s);
        QDialog* choice = dialog(u"choiceDialog"_s);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->windowTitle(), u"Avatar"_s);
        EXPECT_EQ(options(choice), (QStringList{u"Choose image"_s, u"Remove avatar"_s}));
        if (c.avatar == Avatar::dismiss) {
            // Escape dismisses only the avatar choice: the texts' dialog still follows and the
            // current avatar is kept. Cancelling the file dialog works the same way.
            QTest::keyClick(choice, Qt::Key_Escape);
        } else {
            choose(c.avatar == Avatar::choose ? 0 : 1);
        }
        if (c.avatar == Avatar::choose) {
            QFileDialog* files = nullptr;
            // The file dialog opens some time after the choice. A dialog from an earlier row may
            // still be in the object tree, so visibility is checked too.
            ASSERT_TRUE(eventually([&] {
                files = page->findChild<QFileDialog*>(u"openFileDialog"_s);
                return files != nullptr && files->isVisible();
            }));
            EXPECT_EQ(files->windowTitle(), u"Choose image"_s);
            EXPECT_EQ(files->nameFilters(),
                      QStringList{
                          u"PNG, JPEG, WebP, BMP, GIF (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"_s});
            if (c.file) {
                // Typed into the name field, as selectFile leaves a field that has the focus.
                files->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(*c.file);
                // QFileDialog::accept is protected while QDialog::accept is public. The cast makes
                // the call compile, and virtual dispatch still runs the file dialog's own version.
                static_cast<QDialog*>(files)->accept();
            } else {
                files->reject();
            }
        }
        // A file that is no picture ends the edit at once: the error appears and the texts' dialog
        // never opens.
        if (!c.error.isEmpty()) {
            ASSERT_TRUE(eventually([this] { return idle(); }));
            EXPECT_EQ(pageError(), c.error);
            EXPECT_FALSE(dialogShown(u"fieldsDialog"_s));
            continue;
        }
        QDialog* fields = dialog(u"fieldsDialog"_s);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(fields->windowTitle(), u"Edit profile"_s);
        // The fields are filled from the stored profile, in the order nickname, bio, colour. The
        // lists in texts use the same order.
        const QStringList initial{before.nickname, before.bio, before.accent};
        const QStringList labels{u"Nickname"_s, u"Bio"_s, u"Profile color (#RRGGBB)"_s};
        for (int i = 0; i < 3; ++i) {
            auto* edit = fields->findChild<QLineEdit*>(u"field%1"_s.arg(i));
            EXPECT_EQ(edit->text(), initial.at(i));
            EXPECT_EQ(edit->accessibleName(), labels.at(i));
            EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        }
        if (c.texts) {
            answerFields(*c.texts);
        } else {
            press(fields, u"cancel"_s);
        }
        ASSERT_TRUE(eventually([this] { return idle(); }));
        EXPECT_EQ(pageError(), QString());
        const CloudProfile after = **scope.watch(cloudAccountProvider);
        // One PUT if the texts were confirmed, none if they were cancelled.
        EXPECT_EQ(requestCount(u"PUT /v1/accounts/profile"_s), saves + (c.texts ? 1 : 0));
        EXPECT_EQ(!after.avatar.isEmpty(), c.avatarAfter);
        if (!c.texts) {
            // The whole profile is compared, so an avatar picked before the cancel would show up
            // here if it had been stored.
            EXPECT_EQ(after, before) << "nothing saved";
            continue;
        }
        // " Nick " keeps its spaces, whereas "  #112233 " is saved as "#112233": only the colour
        // is trimmed.
        EXPECT_EQ(after.nickname, c.texts->at(0)) << "as typed";
        EXPECT_EQ(after.bio, c.texts->at(1));
        EXPECT_EQ(after.accent, c.texts->at(2).trimmed());
        if (c.avatar == Avatar::choose && c.file) {
            const QImage avatar = QImage::fromData(QByteArray::fromBase64(after.avatar.toLatin1()));
            EXPECT_EQ(avatar.size(), QSize(128, 128));
            // An exact comparison works here: the source is one flat colour and both the source
            // and the avatar are PNG, which is lossless.
            EXPECT_EQ(avatar.pixelColor(64, 64), QColor(200, 0, 0));
        } else if (c.avatar != Avatar::remove) {
            // Reached when the choice was dismissed or the file dialog cancelled: new texts are
            // saved with the old avatar.
            EXPECT_EQ(after.avatar, before.avatar) << "the current avatar kept";
        }
    }
}

}  // namespace
}  // namespace varnek::testing
