/*
 * Draws a round button with a close icon and runs a callback given at construction on each click.
 * The tooltip and the accessible name share one text, set at construction and again from event()
 * when an event may have changed the view language, while paintEvent() looks up the theme's
 * colours afresh each time.
 */
#include "ui/shindo/collapse_button.h"

#include <QEvent>
#include <QPainter>

#include "texts/localized_text.h"
#include "theme/material_icons.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kCollapse{u"收起", u"Collapse", u"折りたたむ", u"접기"};

}  // namespace

CollapseButton::CollapseButton(int diameter, double iconSize, std::function<void()> action,
                               QWidget* parent)
    : QAbstractButton(parent), m_iconSize(iconSize) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // An empty action is accepted, and a click then does nothing; calling an empty std::function
    // would throw.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    applyTexts();
}

void CollapseButton::applyTexts() {
    const QString text = kCollapse.in(viewLanguage(*this)).toString();
    setToolTip(text);
    setAccessibleName(text);
}

void CollapseButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel focus ring inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(hasFocus() ? QPen(colors.primary, 1) : Qt::NoPen);
    painter.setBrush(withOpacity(colors.surfaceContainerHighest, 0.9));
    painter.drawEllipse(box);
    material_icons::paint(painter, QRectF(rect()), u"close", m_iconSize, colors.onSurfaceVariant);
}

bool CollapseButton::event(QEvent* event) {
    if (mayChangeViewLanguage(*event)) {
        applyTexts();
    }
    return QAbstractButton::event(event);
}

}  // namespace varnek
