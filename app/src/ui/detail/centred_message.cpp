/*
 * Stacks an icon, a title, a detail and an optional button in one column, all built in the
 * constructor. The colours are read from the view's theme once, at that time, and the button's
 * click is passed on as acted().
 */
#include "ui/detail/centred_message.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kMessageIconSize = 42;

}  // namespace

CentredMessage::CentredMessage(const QString& icon, const QString& title, const QString& detail,
                               const std::optional<QString>& action, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("message"));
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* column = new QVBoxLayout(this);
    // There is no vertical margin or stretch, so the message is only as high as its parts and the
    // page that holds it decides where it sits, as the catalogue page does with AlignVCenter.
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(10);
    column->addWidget(new GlyphView(icon, colors.onSurfaceVariant, kMessageIconSize, this), 0,
                      Qt::AlignHCenter);
    QLabel* heading = detailText(title, colors.onSurface, 15, this, true, true);
    heading->setObjectName(QStringLiteral("title"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* small = detailText(detail, colors.onSurfaceVariant, 12, this, false, true);
    small->setObjectName(QStringLiteral("detail"));
    small->setAlignment(Qt::AlignCenter);
    column->addWidget(small);
    // Without an action there is no button, and nothing here emits acted(). The catalogue page
    // passes its retry text for a failure and std::nullopt for an empty list.
    if (action) {
        auto* button = new QPushButton(*action, this);
        button->setObjectName(QStringLiteral("action"));
        // Tonal: the secondary container behind the button's text.
        button->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;color:%2;border:none;"
                           "border-radius:18px;padding:8px 22px;}")
                .arg(colors.secondaryContainer.name(), colors.onSecondaryContainer.name()));
        connect(button, &QPushButton::clicked, this, &CentredMessage::acted);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
}

}  // namespace varnek
