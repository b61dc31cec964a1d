/*
 * Builds one row of the notification history: a painted icon at the left, then a column with the
 * title beside the time and the body beneath. The constructor does all the work: it asks kindIcon
 * for icon and colour, formats the time and copies the texts into labels. Neither entry nor theme
 * is kept, so a changed entry needs a new tile. Only TintedIcon paints by itself, from the name
 * and colour it stores.
 */
#include "ui/notifications/notification_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "clock/iso_time.h"
#include "hazard/tsunami_palette.h"
#include "texts/formatting.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kIconBox = 36;
constexpr double kIconSize = 20;
const QColor kEewAmber(0xE8, 0xA3, 0x3D);

// The icon on a rounded square of its colour at 14 %.
class TintedIcon : public QWidget {
public:
    TintedIcon(QString name, QColor color, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_color(std::move(color)) {
        setFixedSize(kIconBox, kIconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The lower alpha goes on a copy, because the icon painted last needs m_color at its own
        // strength.
        QColor tint = m_color;
        tint.setAlphaF(0.14f);
        // Without this the painter's default pen would draw an outline round the square.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), 10, 10);
        material_icons::paint(painter, rect(), m_name, kIconSize, m_color);
    }

private:
    QString m_name;
    QColor m_color;
};

QLabel* coloredLabel(const QString& text, const TextStyle& style, const QColor& color,
                     QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a title or body that looks like HTML would
    // otherwise be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

std::pair<QString, QColor> NotificationTile::kindIcon(AppNotificationKind kind,
                                                      const AppTheme& theme) {
    switch (kind) {
        case AppNotificationKind::eew:
            return {QStringLiteral("warning_amber"), kEewAmber};
        case AppNotificationKind::earthquake:
            return {QStringLiteral("public"), theme.colors.primary};
        case AppNotificationKind::tsunami:
            // Rank 1 gives the accent for every tsunami entry, as only the kind is passed in and
            // not a grade.
            return {QStringLiteral("waves"), tsunami_palette::tsunamiAccentForRank(1)};
        case AppNotificationKind::info:
            break;
    }
    // The info kind breaks out of the switch to reach this return, which also catches a value
    // outside the enumerators.
    return {QStringLiteral("info"), theme.colors.onSurfaceVariant};
}

NotificationTile::NotificationTile(const AppNotificationEntry& entry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("notificationTile"));
    const auto theme = viewTheme(*this);
    const auto [iconName, iconColor] = kindIcon(entry.kind, *theme);
    const QString time =
        formatting::formatEventTime(iso_time::format(entry.time.toMSecsSinceEpoch()));
    // Assistive tools get the whole entry as one phrase in the order title, time, body.
    setAccessibleName(entry.title + QStringLiteral(", ") + time + QStringLiteral(", ") +
                      entry.body);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(new TintedIcon(iconName, iconColor, this), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    TextStyle titleStyle = theme->text[TextRole::titleSmall];
    titleStyle.font.setBold(true);
    auto* title = coloredLabel(entry.title, titleStyle, theme->colors.onSurface, this);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setWordWrap(true);
    // The stretch gives the title all spare width and so pushes the time to the right edge; when
    // the title wraps, the time stays level with its first line.
    titleRow->addWidget(title, 1);
    auto* timeLabel =
        coloredLabel(time, theme->text[TextRole::bodySmall], theme->colors.onSurfaceVariant, this);
    timeLabel->setObjectName(QStringLiteral("notificationTime"));
    titleRow->addWidget(timeLabel, 0, Qt::AlignTop);
    text->addLayout(titleRow);
    auto* body =
        coloredLabel(entry.body, theme->text[TextRole::bodyMedium], theme->colors.onSurface, this);
    body->setObjectName(QStringLiteral("notificationBody"));
    body->setWordWrap(true);
    text->addWidget(body);
    row->addLayout(text, 1);
}

}  // namespace varnek
