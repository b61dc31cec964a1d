/*
 * Lays out an icon, a wrapping message and an optional button in one row, and paints a raised card
 * behind them. The contents are fixed at construction, so another status needs another banner. A
 * click on the button is passed on as acted().
 */
#include "ui/detail/status_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/detail/detail_text.h"
#include "ui/detail/raised_card.h"
#include "ui/widgets/glyph_view.h"

namespace varnek {

StatusBanner::StatusBanner(QColor background, QColor ink, const QString& icon,
                           const QString& message, const std::optional<QString>& action,
                           QWidget* parent)
    : QWidget(parent), m_background(std::move(background)) {
    setObjectName(QStringLiteral("banner"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin is 2 more than the top one, because paintRaisedCard ends the body 2 pixels
    // above the widget's lower edge.
    row->setContentsMargins(12, 10, 8, 12);
    row->setSpacing(10);
    row->addWidget(new GlyphView(icon, ink, 18, this), 0, Qt::AlignTop);
    QLabel* text = detailText(message, ink, 12, this, false, true);
    text->setObjectName(QStringLiteral("message"));
    row->addWidget(text, 1);
    // Without an action there is no button, and nothing here emits acted().
    if (action) {
        auto* button = new QPushButton(*action, this);
        button->setObjectName(QStringLiteral("action"));
        button->setFlat(true);
        // QColor::name() gives #rrggbb, so an alpha in the ink does not reach the button's text.
        button->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;border:none;"
                                             "padding:4px 10px;}")
                                  .arg(ink.name()));
        connect(button, &QPushButton::clicked, this, &StatusBanner::acted);
        row->addWidget(button);
    }
}

void StatusBanner::paintEvent(QPaintEvent*) {
    paintRaisedCard(*this, m_background, 14);
}

}  // namespace varnek
