#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// A new account avatar from a picture file the user picks: the file is untrusted input, read
// and decoded on a worker within fixed bounds, and made into a small square PNG.
namespace varnek::cloud_avatar_picker {

inline constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 25'000'000;
inline constexpr int kAvatarSide = 128;
inline constexpr qsizetype kMaxAvatarBytes = 65'536;

// Lets the user pick a picture over owner (title: the dialog's) and encodes it: the avatar
// text, or none when the user cancelled. Fails with CloudError "avatar_invalid" on any failure.
QCoro::Task<std::optional<QString>> pickCloudAvatar(QWidget& owner, QString title);

// The avatar text of a picture file: standard base64 of a 128 x 128 PNG without alpha, cut
// from the middle of the upright picture. Throws on anything it cannot take: a file it cannot
// read or of more than 8 MiB, a format other than PNG, JPEG, WebP, BMP or GIF (by content,
// whatever the name says), more than 25,000,000 pixels (refused from the header, before any
// pixel is decoded), a picture that does not decode, a PNG of more than 64 KiB. Blocks: run it
// on a worker.
QString encodeAvatar(const QString& path);

}  // namespace varnek::cloud_avatar_picker
