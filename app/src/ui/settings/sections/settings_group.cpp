/*
 * Implements a collapsible group of settings: a header button above a body that is shown or
 * hidden. A click on the header flips the group's own flag through setExpanded, which brings arrow
 * and body in line, and then toggled is emitted. Expanding from code takes the same path without
 * the signal, so listeners hear of user actions only. The group paints one box behind header and
 * body, and the header adds just its interaction feedback.
 */
#include "ui/settings/sections/settings_group.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

// The title bar of a group: its title in the primary colour and an arrow that says which way
// a press goes.
class SettingsGroupHeader final : public Pressable {
public:
    // The parent must not be null, since its theme is read here.
    SettingsGroupHeader(const QString& title, QWidget* parent) : Pressable(parent) {
        setObjectName(QStringLiteral("groupHeader"));
        setAccessibleName(title);
        // Makes the open state available to assistive tools as the checked state. The button flips
        // it by itself on a click; showExpanded then sets it from the group's flag, so the two
        // agree.
        setCheckable(true);
        const QColor primary = viewTheme(*parent)->colors.primary;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 10, 10);
        auto* label = new ElidedLabel(title, 1, this);
        QFont font = withAppFont(label->font());
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, primary);
        label->setPalette(palette);
        row->addWidget(label, 1);
        m_arrow = new GlyphView(QStringLiteral("expand_more"), primary, 20, this);
        row->addWidget(m_arrow);
        // Title and arrow let the mouse through, so the full width of the bar is one button.
        // Children added after this loop would not be covered.
        for (QWidget* child : findChildren<QWidget*>()) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    // Sets checked state and arrow together; changing one alone would let the spoken and the drawn
    // state differ.
    void showExpanded(bool expanded) {
        setChecked(expanded);
        m_arrow->setGlyph(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                          m_arrow->color());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintInteraction(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
    }

private:
    GlyphView* m_arrow;
};

// The title is part of the key, so a title in another language gives another key: "Map" becomes
// "settings-group-Map".
QString SettingsGroup::keyOf(const QString& title) {
    return QStringLiteral("settings-group-") + title;
}

SettingsGroup::SettingsGroup(const QString& title, bool expanded, QWidget* parent)
    : QWidget(parent), m_expanded(expanded) {
    setObjectName(keyOf(title));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SettingsGroupHeader(title, this);
    column->addWidget(m_header);
    m_body = new QWidget(this);
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(12, 0, 12, 10);
    m_rows->setSpacing(4);
    column->addWidget(m_body);
    // The starting state is applied directly, before the click handler is connected, and emits
    // nothing.
    m_header->showExpanded(expanded);
    m_body->setVisible(expanded);
    // The state changes first and the signal follows, so a listener that looks at the group finds
    // it already open or closed.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        Q_EMIT toggled(m_expanded);
    });
}

// The body becomes the parent, so the row is hidden with it on collapse and deleted with the
// group. Rows appear in the order they are added.
void SettingsGroup::addRow(QWidget* row) {
    row->setParent(m_body);
    m_rows->addWidget(row);
}

// Setting the same state again is harmless: each step only repeats its value.
void SettingsGroup::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_header->showExpanded(expanded);
    m_body->setVisible(expanded);
}

void SettingsGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = viewTheme(*this)->colors;
    painter.setPen(QPen(colors.outlineVariant, 1.0));
    painter.setBrush(colors.surfaceContainerHigh);
    // The inset of half a pixel keeps the 1-pixel border inside the widget, and the radius of 12
    // matches the one the header uses for its feedback.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace varnek
