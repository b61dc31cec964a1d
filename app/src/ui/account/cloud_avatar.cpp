/*
 * Reduces a profile once, in the constructor, to a picture, an accent colour and an initial, and
 * paints a disc from those alone. No setter changes them later, so showing a changed profile takes
 * a new widget. A picture or colour that cannot be read leaves its member empty, and painting
 * falls back to the initial, the theme's colours or the person icon.
 */
#include "ui/account/cloud_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <cmath>

#include "io/bounded_image.h"
#include "io/format_error.h"
#include "services/feed/catalog_encoding.h"
#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Avatars are drawn a few dozen pixels wide; the cap only keeps a profile from declaring a
// picture that takes the program's memory.
constexpr int kMaxAvatarSide = 1'024;

// A null image means no picture: an empty text, an image that decode gives no value for and a
// FormatError all end there.
QImage pictureOf(const QString& base64) {
    if (base64.isEmpty()) {
        return {};
    }
    try {
        return bounded_image::decode(standardBase64Bytes(base64.toUtf8()), kMaxAvatarSide)
            .value_or(QImage());
    } catch (const FormatError&) {
        return {};
    }
}

// The accent without its first "#" as a hexadecimal number, its low 24 bits the colour.
std::optional<QColor> accentOf(QString accent) {
    const qsizetype hash = accent.indexOf(u'#');
    if (hash >= 0) {
        accent.remove(hash, 1);
    }
    bool ok = false;
    // "#FF8040" gives 255, 128, 64; in "#80FF8040" the masks drop the leading 80. Empty or
    // non-hexadecimal text leaves ok false.
    const qulonglong value = accent.toULongLong(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString firstCharacter(const QString& name) {
    // Cutting at a grapheme boundary keeps an emoji of two UTF-16 units whole. An empty name has
    // no next boundary (-1) and comes back empty.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : name.size());
}

}  // namespace

CloudAvatar::CloudAvatar(const std::optional<CloudProfile>& profile, double radius, QWidget* parent)
    : QWidget(parent), m_radius(radius) {
    // Rounded up so the circle fits: a radius of 20.3 needs 40.6 and gets 41 pixels.
    const int side = int(std::ceil(2 * radius));
    setFixedSize(side, side);
    if (!profile) {
        return;
    }
    m_picture = pictureOf(profile->avatar);
    m_accent = accentOf(profile->accent);
    m_initial = firstCharacter(profile->nickname.isEmpty() ? profile->username : profile->nickname)
                    .toUpper();
}

void CloudAvatar::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    // A profile without any name or picture ends here too.
    if (m_initial.isEmpty() && m_picture.isNull()) {
        painter.fillRect(circle, theme->colors.primaryContainer);
        material_icons::paint(painter, circle, QStringLiteral("person"), m_radius * 1.2,
                              theme->colors.onPrimaryContainer);
        return;
    }
    painter.fillRect(circle, m_accent.value_or(theme->colors.primaryContainer));
    QFont font = theme->text[TextRole::titleMedium].font;
    // A radius of 20 gives 18 pixels; a radius of 8 would give 7 and is raised to 10.
    font.setPixelSize(std::max(10, int(m_radius * 0.9)));
    painter.setFont(font);
    painter.setPen(m_accent ? QColor(Qt::black) : theme->colors.onPrimaryContainer);
    painter.drawText(circle, Qt::AlignCenter, m_initial);
    if (!m_picture.isNull()) {
        painter.drawImage(circle, m_picture);
    }
}

}  // namespace varnek
