/*
 * Shows a captcha in one of three states: loading, a picture, or a text in its place. The state is
 * held by the spinner's visibility, the decoded picture and the text; showLoading and showPicture
 * set all three and ask for a repaint, while paintEvent just reads the last two. The spinner is a
 * child widget centred by the layout, so it paints itself on top of the box.
 */
#include "ui/account/sign_in/captcha_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "io/bounded_image.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kCaptchaSpinnerSize = 20;
constexpr double kCaptchaSpinnerStroke = 2;
constexpr double kCaptchaCornerRadius = 8;
// Captchas are a strip of a few characters; anything larger is no captcha of the service.
constexpr int kMaxCaptchaSide = 1'024;

}  // namespace

CaptchaBox::CaptchaBox(Clock& clock, int height, QWidget* parent)
    : QWidget(parent),
      m_spinner(new ProgressRing(clock, kCaptchaSpinnerSize, kCaptchaSpinnerStroke, this)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* centre = new QHBoxLayout(this);
    centre->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
}

void CaptchaBox::showLoading() {
    m_picture = QImage();
    m_text.clear();
    setAccessibleName(QString());
    m_spinner->show();
    update();
}

void CaptchaBox::showPicture(const QByteArray& bytes, const QString& unavailableText,
                             const QString& accessibleLabel) {
    m_spinner->hide();
    m_picture = bytes.isEmpty() ? QImage()
                                : bounded_image::decode(bytes, kMaxCaptchaSide).value_or(QImage());
    // Picture and text exclude each other, so the text is empty whenever a picture is held.
    m_text = m_picture.isNull() ? unavailableText : QString();
    setAccessibleName(m_picture.isNull() ? unavailableText : accessibleLabel);
    update();
}

bool CaptchaBox::loading() const {
    // isHidden asks for the spinner's own flag, so the answer stays right while the box or its
    // page is off screen.
    return !m_spinner->isHidden();
}

void CaptchaBox::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel inward, the one-pixel outline falls on whole pixels instead of being cut at the
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kCaptchaCornerRadius, kCaptchaCornerRadius);
    painter.fillPath(outline, theme->colors.surfaceContainerHighest);
    painter.setPen(theme->colors.outlineVariant);
    painter.drawPath(outline);
    if (!m_picture.isNull()) {
        painter.setClipPath(outline);
        // In a 300×56 widget the box is 299×55, so a 200×50 picture is scaled by 1.1 to 220×55 and
        // then centred.
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(box.center());
        painter.drawImage(target, m_picture);
    } else if (!m_text.isEmpty()) {
        painter.setPen(theme->colors.onSurfaceVariant);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }
}

}  // namespace varnek
