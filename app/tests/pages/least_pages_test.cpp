#include <gtest/gtest.h>

#include <QBuffer>
#include <QPushButton>
#include <QTest>

#include "support/interface_language.h"
#include "ui/account/cloud_avatar.h"
#include "ui/layout/page_stack.h"
#include "ui/pages/plugin_page.h"
#include "ui/pages/typhoon_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

QString base64PngOf(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

TEST(CloudAvatarTest, LetterOfTheNicknameElseOfTheUserNameElseTheIcon) {
    CloudProfile profile{u"bob"_s};
    EXPECT_EQ(CloudAvatar(profile, 36).initial(), u"B"_s);
    profile.nickname = u"  éclair"_s;
    EXPECT_EQ(CloudAvatar(profile, 36).initial(), u"É"_s);
    profile.nickname = u"😀 smile"_s;
    EXPECT_EQ(CloudAvatar(profile, 36).initial(), u"😀"_s) << "a whole character";
    EXPECT_EQ(CloudAvatar(std::nullopt, 36).initial(), QString()) << "the person icon";

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    profile.avatar = base64PngOf(picture);
    CloudAvatar withPicture(profile, 36);
    EXPECT_EQ(withPicture.initial(), QString());
    EXPECT_EQ(withPicture.grab().toImage().pixelColor(18, 18), QColor(Qt::red));
}

TEST(CloudAvatarTest, APictureBeyondAnyAvatarIsNotDecoded) {
    CloudProfile profile{u"bob"_s};
    // One bit per pixel: a few kilobytes that declare 16 million pixels.
    QImage huge(4096, 4096, QImage::Format_Mono);
    huge.fill(0);
    profile.avatar = base64PngOf(huge);
    EXPECT_EQ(CloudAvatar(profile, 36).initial(), u"B"_s);
}

TEST(LeastPagesTest, PagesOpenedOverTheMenuCloseTheirRoute) {
    testing::InterfaceLanguage en(u"en"_s);
    PageStack stack(std::make_unique<QWidget>());
    auto typhoon = std::make_unique<TyphoonPage>();
    TyphoonPage* page = typhoon.get();
    stack.push(std::move(typhoon));
    EXPECT_EQ(page->findChild<ClampedText*>(u"title"_s)->text(), u"Typhoon Tracks"_s);
    QTest::mouseClick(page->findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(stack.pushedCount(), 0);
}

TEST(LeastPagesTest, PluginPageOffersSaveAndCloseOnlyWhenGiven) {
    int backs = 0;
    int saves = 0;
    PluginPage withoutSave([&backs] { ++backs; });
    EXPECT_EQ(withoutSave.findChild<QPushButton*>(u"saveAndClose"_s), nullptr);
    QTest::mouseClick(withoutSave.findChild<IconButton*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(backs, 1);

    PluginPage withSave([] {}, [&saves] { ++saves; });
    QTest::mouseClick(withSave.findChild<QPushButton*>(u"saveAndClose"_s), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace varnek
