/*
 * Implements a clickable settings entry made of child widgets laid over a button that paints its
 * own background and interaction. The look is fixed at construction and decides margins, sizes and
 * fonts, and later whether a box is drawn. Subtitle changes go through setSubtitle, which keeps
 * text, visibility and accessible description in step. Enabling or disabling arrives as a change
 * event that fades the entry or restores it.
 */
#include "ui/settings/sections/settings_entry_row.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

SettingsEntryRow::SettingsEntryRow(const QString& icon, const QString& title,
                                   const QString& subtitle, Look look, QWidget* parent)
    : Pressable(parent), m_look(look) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a parent the theme is looked up from the entry itself, so a null parent is allowed.
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* row = new QHBoxLayout(this);
    const bool chip = look == Look::chip;
    // Order is left, top, right, bottom: a chip gets 10, 8, 8, 8 and a row 8, 9, 4, 9.
    row->setContentsMargins(chip ? 10 : 8, chip ? 8 : 9, chip ? 8 : 4, chip ? 8 : 9);
    row->setSpacing(chip ? 8 : 14);
    m_icon = new GlyphView(icon, colors.primary, chip ? 20 : 22, this);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new ElidedLabel(title, 1, this);
    m_title->setObjectName(QStringLiteral("entryTitle"));
    QFont titleFont = withAppFont(m_title->font());
    titleFont.setPixelSize(chip ? 13 : 14);
    titleFont.setWeight(chip ? QFont::DemiBold : QFont::Normal);
    m_title->setFont(titleFont);
    texts->addWidget(m_title);
    m_subtitle = new ElidedLabel(subtitle, 1, this);
    m_subtitle->setObjectName(QStringLiteral("entrySubtitle"));
    QFont small = withAppFont(m_subtitle->font());
    small.setPixelSize(chip ? 11 : 12);
    m_subtitle->setFont(small);
    QPalette muted = m_subtitle->palette();
    muted.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_subtitle->setPalette(muted);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_trailing = new GlyphView(QStringLiteral("chevron_right"), colors.onSurfaceVariant, 20, this);
    row->addWidget(m_trailing);
    // Lets mouse events pass through to the entry, so that the whole area acts as one button. This
    // has to come after the last child is created, because only children that exist now are found.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The label already holds the text; this call also hides it when empty and sets the accessible
    // description.
    setSubtitle(subtitle);
}

QString SettingsEntryRow::title() const {
    return m_title->text();
}

QString SettingsEntryRow::subtitle() const {
    return m_subtitle->text();
}

// An empty subtitle hides its label, since a hidden widget takes no space in the layout and the
// title can then use the height alone.
void SettingsEntryRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

void SettingsEntryRow::setTrailingIcon(const QString& icon) {
    // setGlyph takes glyph and colour together, so the current colour is passed back to keep it;
    // setIconColor does the reverse.
    m_trailing->setGlyph(icon, m_trailing->color());
}

void SettingsEntryRow::setIconColor(const QColor& color) {
    m_icon->setGlyph(m_icon->glyph(), color);
}

void SettingsEntryRow::changeEvent(QEvent* event) {
    Pressable::changeEvent(event);
    // Qt also sends this event when an ancestor is enabled or disabled, so the fading follows the
    // effective state and not just direct calls.
    if (event->type() == QEvent::EnabledChange) {
        showEnabled();
    }
}

// A gated entry stays in its place, faded.
void SettingsEntryRow::showEnabled() {
    if (isEnabled()) {
        // Removing the effect also deletes it, as the widget owns its effect. Setting a new one
        // below likewise deletes the one before.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.38);
    setGraphicsEffect(faded);
}

void SettingsEntryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the 1-pixel border is centred on pixels and not
    // cut: a width of 200 runs from 0.5 to 199.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_look == Look::chip ? 12 : 10;
    if (m_look == Look::chip) {
        const ColorScheme& colors = viewTheme(*this)->colors;
        painter.setPen(QPen(colors.outlineVariant, 1.0));
        painter.setBrush(colors.surfaceContainerHigh);
        painter.drawRoundedRect(box, radius, radius);
    }
    // A disabled entry shows no interaction feedback, though a chip keeps its box.
    if (isEnabled()) {
        paintInteraction(painter, box, radius);
    }
}

}  // namespace varnek
