/*
 * Builds CloudAvatar widgets from profiles and checks what they report and what they paint. A
 * picture wins over the letter, the letter comes from the nickname or else the user name, and the
 * accent colours the circle. Colours are read from a grab of the widget, at the centre for the
 * picture and near the left edge for the background. The second test gives accents and pictures
 * that must be refused and expects the theme's colours and the letter instead.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "ui/account/cloud_avatar.h"
#include "ui/widgets/view_theme.h"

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

// grab() renders the widget into a pixmap, so it need not be shown on a screen first.
QColor centreOf(CloudAvatar& avatar) {
    return avatar.grab().toImage().pixelColor(avatar.width() / 2, avatar.height() / 2);
}

// The colour at the circle's left edge, where no letter is drawn.
QColor edgeOf(CloudAvatar& avatar) {
    return avatar.grab().toImage().pixelColor(3, avatar.height() / 2);
}

TEST(CloudAvatarTest, AccentLetterAndPicture) {
    CloudProfile profile{u"bob"_s};
    profile.accent = u"#78dfca"_s;
    // The second argument is half the side: 23 gives a widget of 46 x 46.
    CloudAvatar accented(profile, 23);
    EXPECT_EQ(accented.size(), QSize(46, 46));
    EXPECT_EQ(accented.initial(), u"B"_s) << "the user name's without a nickname";
    EXPECT_EQ(accented.accent(), QColor(120, 223, 202));
    EXPECT_EQ(edgeOf(accented), QColor(120, 223, 202));
    EXPECT_FALSE(accented.hasPicture());

    struct Case {
        const char* name;
        QString nickname;
        QString initial;
    };
    // Taking the first QChar would fail here: the emoji is two UTF-16 units, the flag four, and
    // the accented E two code points. The third row also shows that upper-casing leaves the
    // combining accent separate instead of composing it.
    const Case initials[] = {
        {"nickname first", u"éclair"_s, u"É"_s},
        {"a whole character outside the basic plane", u"😀 smile"_s, u"😀"_s},
        {"a whole grapheme cluster", u"e\u0301tude"_s, u"E\u0301"_s},
        {"a flag of two code points", u"🇯🇵 tokyo"_s, u"🇯🇵"_s},
    };
    for (const Case& c : initials) {
        SCOPED_TRACE(c.name);
        profile.nickname = c.nickname;
        EXPECT_EQ(CloudAvatar(profile, 18).initial(), c.initial);
    }
    EXPECT_EQ(CloudAvatar(std::nullopt, 18).initial(), QString()) << "the person icon";

    profile.nickname.clear();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    profile.avatar = base64PngOf(picture);
    CloudAvatar withPicture(profile, 18);
    EXPECT_TRUE(withPicture.hasPicture());
    EXPECT_EQ(centreOf(withPicture), QColor(Qt::red)) << "the picture covers the letter";
}

TEST(CloudAvatarTest, RefusedAccentsAndPicturesFallBack) {
    CloudProfile profile{u"bob"_s};
    // "teal" is a colour name that QColor itself understands, so the accent cannot simply be
    // handed to it. "#zz0000" has the right length but no hex digits where they are needed.
    for (const QString& accent : {u"teal"_s, u""_s, u"#zz0000"_s}) {
        SCOPED_TRACE(accent.toStdString());
        profile.accent = accent;
        CloudAvatar avatar(profile, 18);
        EXPECT_EQ(avatar.accent(), std::nullopt);
        EXPECT_EQ(edgeOf(avatar), viewTheme(avatar)->colors.primaryContainer)
            << "the theme's default avatar colours";
    }

    // One bit per pixel: a few kilobytes that declare 16 million pixels.
    QImage huge(4096, 4096, QImage::Format_Mono);
    // Decoded to 32 bits per pixel, this picture would take 4096 x 4096 x 4 bytes, or 64 MiB, for
    // each avatar.
    huge.fill(0);
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QString smallPng = base64PngOf(small);
    // Padded base64 has a length divisible by four, so one character less or one more breaks it.
    // The last entry is valid base64 whose bytes are no picture.
    for (const QString& avatar :
         {base64PngOf(huge), u"not base64!"_s, smallPng.chopped(1), smallPng + u"A"_s,
          QString::fromLatin1(QByteArray("no picture").toBase64())}) {
        SCOPED_TRACE(avatar.left(20).toStdString());
        profile.avatar = avatar;
        CloudAvatar refused(profile, 18);
        EXPECT_FALSE(refused.hasPicture());
        EXPECT_EQ(refused.initial(), u"B"_s) << "the letter stays";
    }
}

}  // namespace
}  // namespace varnek
