#include "ui/account/cloud_avatar.h"

#include <QPainter>
#include <QPainterPath>

#include "io/bounded_image.h"
#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Avatars are drawn a few dozen pixels wide; the cap only keeps a profile from declaring a
// picture that takes the program's memory.
constexpr int kMaxAvatarSide = 1'024;

}  // namespace

CloudAvatar::CloudAvatar(const std::optional<CloudProfile>& profile, int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
    if (!profile) {
        return;
    }
    if (!profile->avatar.isEmpty()) {
        const auto bytes = QByteArray::fromBase64Encoding(profile->avatar.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (bytes) {
            m_picture = bounded_image::decode(*bytes, kMaxAvatarSide).value_or(QImage());
        }
    }
    if (!m_picture.isNull()) {
        return;
    }
    const QString name =
        !profile->nickname.trimmed().isEmpty() ? profile->nickname.trimmed() : profile->username;
    if (!name.isEmpty()) {
        // A whole character, also outside the basic plane.
        const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
        m_initial = name.left(length).toUpper();
        m_accent = QColor(profile->accent);
        if (!m_accent.isValid()) {
            m_accent = QColor(0x78, 0xDF, 0xCA);
        }
    }
}

void CloudAvatar::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(rect());
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    if (!m_picture.isNull()) {
        painter.drawImage(circle, m_picture);
        return;
    }
    if (!m_initial.isEmpty()) {
        painter.fillRect(circle, m_accent);
        QFont font = theme->text[TextRole::titleMedium].font;
        font.setPixelSize(std::max(10, height() * 9 / 20));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_accent.lightnessF() > 0.6f ? QColor(0x10, 0x14, 0x18) : Qt::white);
        painter.drawText(circle, Qt::AlignCenter, m_initial);
        return;
    }
    painter.fillRect(circle, theme->colors.surfaceContainerHighest);
    material_icons::paint(painter, circle, QStringLiteral("person"), height() * 0.6,
                          theme->colors.onSurfaceVariant);
}

}  // namespace varnek
