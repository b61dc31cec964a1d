#include "services/account/cloud_avatar_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>

#include "async/worker_outcome.h"
#include "platform/file_picker.h"
#include "services/cloud/cloud_error.h"

namespace varnek::cloud_avatar_picker {
namespace {

// The decoder's own ceiling, in MiB, behind the pixel count read from the header: a picture of
// 25,000,000 pixels takes 96 MiB at four bytes a pixel.
constexpr int kDecoderAllocationLimitMb = 128;

[[noreturn]] void refuse(const char* why) {
    throw std::runtime_error(why);
}

bool acceptedFormat(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "webp" || format == "bmp" ||
           format == "gif";
}

QByteArray readBounded(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse("unreadable file");
    }
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        refuse("file too large");
    }
    return bytes;
}

QImage decodeUpright(QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecoderAllocationLimitMb);
    if (!acceptedFormat(reader.format())) {
        refuse("not a picture format we take");
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        refuse("no dimensions");
    }
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        refuse("too many pixels");
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        refuse("does not decode");
    }
    return image;
}

// The centred square of the shorter side's length, scaled to the avatar's side: the same as
// scaling the shorter side first and cutting then, without ever making a scaled strip of a
// very long, thin picture.
QImage centredSquare(const QImage& upright) {
    const int side = std::min(upright.width(), upright.height());
    const QRect square((upright.width() - side) / 2, (upright.height() - side) / 2, side, side);
    const QImage cut = square == upright.rect() ? upright : upright.copy(square);
    return cut.scaled(kAvatarSide, kAvatarSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        refuse("not encoded");
    }
    if (png.size() > kMaxAvatarBytes) {
        refuse("avatar too large");
    }
    return png;
}

}  // namespace

QString encodeAvatar(const QString& path) {
    QByteArray bytes = readBounded(path);
    const QImage upright = decodeUpright(bytes);
    return QString::fromLatin1(pngBytes(centredSquare(upright)).toBase64());
}

QCoro::Task<std::optional<QString>> pickCloudAvatar(QWidget& owner, QString title) {
    try {
        file_picker::FileFilter pictures{
            QStringLiteral("PNG, JPEG, WebP, BMP, GIF"),
            {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
             QStringLiteral("*.webp"), QStringLiteral("*.bmp"), QStringLiteral("*.gif")}};
        const std::optional<QString> path =
            co_await file_picker::pickFile(owner, std::move(title), std::move(pictures));
        if (!path) {
            co_return std::nullopt;
        }
        worker::Outcome<QString> encoded =
            co_await worker::run([path = *path] { return encodeAvatar(path); });
        co_return encoded.take();
    } catch (...) {
        // Whatever went wrong, the user learns one thing: the picture cannot be used.
    }
    throw CloudError(QStringLiteral("avatar_invalid"));
}

}  // namespace varnek::cloud_avatar_picker
