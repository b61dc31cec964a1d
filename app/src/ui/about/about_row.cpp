/*
 * Lays out an icon, texts and a trailing icon inside a Pressable, so that the whole row acts as a
 * single button. The children only display, and paintEvent adds the interaction feedback beneath
 * them.
 */
#include "ui/about/about_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

AboutRow::AboutRow(const QString& leadingIcon, const QString& title, const QString& subtitle,
                   const QString& trailingIcon, QWidget* parent)
    : Pressable(parent) {
    setAccessibleName(title);
    // An empty subtitle leaves out both the description and the second text line.
    if (!subtitle.isEmpty()) {
        setAccessibleDescription(subtitle);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor muted = viewTheme(*this)->colors.onSurfaceVariant;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    if (!leadingIcon.isEmpty()) {
        row->addWidget(new GlyphView(leadingIcon, muted, 22, this));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new ClampedText(title, TextRole::bodyLarge, ClampedText::Ink::normal, 2, this);
    heading->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* detail =
            new ClampedText(subtitle, TextRole::bodySmall, ClampedText::Ink::muted, 2, this);
        detail->setObjectName(QStringLiteral("rowSubtitle"));
        texts->addWidget(detail);
    }
    // The stretch gives the texts the spare width and pushes the trailing icon to the right edge.
    row->addLayout(texts, 1);
    m_trailing = new GlyphView(trailingIcon, muted, 18, this);
    row->addWidget(m_trailing);
    // Lets clicks on a child fall through to the row. Must stay after the last child is created,
    // or that child would swallow them.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Swaps the glyph and keeps its present colour.
void AboutRow::setTrailingIcon(const QString& icon) {
    m_trailing->setGlyph(icon, m_trailing->color());
}

void AboutRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Half a pixel in on each side: a 100 by 40 row gives a 99 by 39 rectangle whose edges run
    // through pixel centres.
    paintInteraction(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
}

}  // namespace varnek
