/*
 * Shows an icon beside a wrapping text and paints a rounded background behind both. The icon and
 * text colours are taken from the theme once, in the constructor, while the background colour is
 * read at each paint. The label holds the text, and text() reads it back from there.
 */
#include "ui/detail/info_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kBannerIconSize = 18;
constexpr int kBannerPadding = 10;
constexpr qreal kBannerRadius = 10;

}  // namespace

InfoBanner::InfoBanner(const QString& text, QWidget* parent) : QFrame(parent) {
    const auto theme = viewTheme(*this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kBannerPadding, kBannerPadding - 2, kBannerPadding, kBannerPadding - 2);
    row->setSpacing(8);
    // Top alignment keeps the icon by the first line when the text wraps onto several.
    row->addWidget(new GlyphView(QStringLiteral("info"), theme->colors.onSecondaryContainer,
                                 kBannerIconSize, this),
                   0, Qt::AlignTop);
    m_text = new QLabel(text, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // A copy of the label's palette with one colour changed, so its other roles stay as they were.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, theme->colors.onSecondaryContainer);
    m_text->setPalette(palette);
    row->addWidget(m_text, 1);
    // Maximum makes the size hint an upper limit: a layout may shrink the banner but does not
    // stretch it over spare room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

QString InfoBanner::text() const {
    return m_text->text();
}

void InfoBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(viewTheme(*this)->colors.secondaryContainer);
    painter.drawRoundedRect(QRectF(rect()), kBannerRadius, kBannerRadius);
}

}  // namespace varnek
