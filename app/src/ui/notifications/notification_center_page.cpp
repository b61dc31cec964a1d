/*
 * Builds the page of notifications and bulletins, and builds it again from nothing whenever its
 * inputs change. The constructor subscribes to three providers and fills the page; event() does
 * the same refill when the parent or the palette changes. rebuild() empties the one layout made in
 * the constructor, reads state, theme and language afresh, and adds a title bar and a scrolling
 * list. Each rebuild deletes the widgets of the previous one, so no pointer to them may be kept,
 * and button actions that can lead to a deletion are queued.
 */
#include "ui/notifications/notification_center_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "state/notification_feed_provider.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "theme/app_breakpoints.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/notifications/jma_report_tile.h"
#include "ui/notifications/notification_texts.h"
#include "ui/notifications/notification_tile.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kPadding = 16;
constexpr double kBarIconSize = 24;
constexpr double kEmptyIconSize = 56;

// Makes a plain text label, so markup in a text shows as written. The colour goes into WindowText,
// the palette role QLabel draws its text with; the other roles keep their values.
QLabel* textLabel(const QString& text, const TextStyle& style, const QColor& color,
                  const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QToolButton* iconButton(const QString& icon, const QString& tooltip, const QColor& color,
                        const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(material_icons::icon(icon, kBarIconSize, color));
    button->setIconSize(QSize(static_cast<int>(kBarIconSize), static_cast<int>(kBarIconSize)));
    button->setToolTip(tooltip);
    // The button has an icon and no text, so the tooltip doubles as its name for assistive tools.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

NotificationCenterPage::NotificationCenterPage(ProviderScope& scope, std::function<void()> onBack,
                                               QWidget* parent)
    : QWidget(parent), m_scope(scope), m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("notificationCenter"));
    // Must exist before the first rebuild(), which fetches it through layout() and casts it to
    // QVBoxLayout.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ignores the value it is given, since rebuild() reads the providers itself. The rebuild runs
    // inside the notification and is not deferred.
    const auto rebuildLater = [this](const auto&) { rebuild(); };
    scope.listen(notificationFeedProvider, this, rebuildLater);
    scope.listen(jmaXmlReportsProvider, this, rebuildLater);
    scope.listen(settingsProvider, this, rebuildLater);
    // Fills the page at once instead of leaving it blank until a first change.
    rebuild();
}

void NotificationCenterPage::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; deleting the bar and the scroll area takes all their
    // children along.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto theme = viewTheme(*this);
    const NotificationTexts texts = NotificationTexts::of(*this);
    const auto history = m_scope.watch(notificationFeedProvider);
    const auto reports = m_scope.watch(jmaXmlReportsProvider);
    const QColor ink = theme->colors.onSurface;
    const QColor muted = theme->colors.onSurfaceVariant;

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    if (m_onBack) {
        auto* back = iconButton(QStringLiteral("arrow_back"), texts.back(), ink,
                                QStringLiteral("backButton"), bar);
        // Queued: going back may delete the page.
        connect(
            back, &QToolButton::clicked, this, [this] { m_onBack(); }, Qt::QueuedConnection);
        barRow->addWidget(back);
    }
    barRow->addWidget(textLabel(texts.pageTitle(), theme->text[TextRole::titleLarge], ink,
                                QStringLiteral("pageTitle"), bar));
    barRow->addStretch(1);
    // The button exists only while there is something to clear. The feed is a listened provider,
    // so the rebuild after a change adds or drops it.
    if (!history->isEmpty()) {
        auto* clear = iconButton(QStringLiteral("cleaning_services"), texts.clear(), ink,
                                 QStringLiteral("clearButton"), bar);
        // Queued: clearing rebuilds the page, which deletes this button.
        connect(
            clear, &QToolButton::clicked, this,
            [this] { m_scope.read(notificationFeedProvider).clear(); }, Qt::QueuedConnection);
        barRow->addWidget(clear);
    }
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("notificationList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(kPadding, 0, kPadding, kPadding);
    auto* list = new QWidget(holder);
    // An infinite width means no cap, and converting infinity to int would be undefined, hence the
    // test. A limit of 840 caps the list at 840 on a wide page, while a narrower page still gives
    // it less.
    if (const double maxWidth = AppBreakpoints::contentMaxWidth(*this); std::isfinite(maxWidth)) {
        list->setMaximumWidth(static_cast<int>(maxWidth));
    }
    // The spacers take what a capped list leaves, so it stays centred.
    centring->addStretch(0);
    centring->addWidget(list, 1);
    centring->addStretch(0);
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(6);

    auto* heading = new QHBoxLayout;
    heading->addWidget(textLabel(texts.historyHeading(), theme->text[TextRole::titleMedium], ink,
                                 QStringLiteral("historyHeading"), list));
    heading->addStretch(1);
    heading->addWidget(textLabel(texts.historyCount(history->size()),
                                 theme->text[TextRole::bodyMedium], muted,
                                 QStringLiteral("historyCount"), list));
    items->addLayout(heading);

    if (history->isEmpty()) {
        auto* bell = new QLabel(list);
        bell->setObjectName(QStringLiteral("emptyBell"));
        bell->setAlignment(Qt::AlignCenter);
        // Rendered for the pixel ratio of the page, so the bell stays sharp on dense screens.
        bell->setPixmap(material_icons::pixmap(u"notifications_none", kEmptyIconSize,
                                               devicePixelRatioF(), muted));
        items->addSpacing(24);
        items->addWidget(bell);
        auto* first = textLabel(texts.emptyFirst(), theme->text[TextRole::bodyLarge], ink,
                                QStringLiteral("emptyFirst"), list);
        first->setAlignment(Qt::AlignCenter);
        first->setWordWrap(true);
        items->addWidget(first);
        auto* second = textLabel(texts.emptySecond(), theme->text[TextRole::bodySmall], muted,
                                 QStringLiteral("emptySecond"), list);
        second->setAlignment(Qt::AlignCenter);
        second->setWordWrap(true);
        items->addWidget(second);
        items->addSpacing(24);
    } else {
        // Every entry gets a tile, in the order of the feed; unlike the bulletins below, the
        // history is not cut here.
        for (const AppNotificationEntry& entry : *history) {
            items->addWidget(new NotificationTile(entry, list));
        }
    }

    // Independent of the history: bulletins also appear below the empty-history texts, and without
    // any the heading is left out too.
    if (!reports->isEmpty()) {
        items->addSpacing(12);
        items->addWidget(textLabel(texts.bulletinHeading(), theme->text[TextRole::titleMedium], ink,
                                   QStringLiteral("bulletinHeading"), list));
        // 30 reports give 12 tiles and 5 give 5, taken from the front. kMaxBulletins is a
        // qsizetype so that std::min sees two values of one type.
        const qsizetype shown = std::min(reports->size(), kMaxBulletins);
        for (qsizetype i = 0; i < shown; ++i) {
            items->addWidget(new JmaReportTile(reports->at(i), list));
        }
    }
    // Takes the spare height, so a short list stays at the top.
    items->addStretch(1);
    // The scroll area now owns holder, so the whole list goes when the next rebuild deletes the
    // scroll area.
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
}

bool NotificationCenterPage::event(QEvent* event) {
    // The base class handles the event first, so its own work on the change is done before the
    // children are replaced. Its result is returned unchanged.
    const bool handled = QWidget::event(event);
    // Placed in another tree, the page takes that tree's language and theme; a theme
    // change reaches the views as a palette change.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) {
        // rebuild() sets palettes on child labels and not on the page. Setting one on the page
        // here would send another PaletteChange and come back to this line.
        rebuild();
    }
    return handled;
}

void NotificationCenterPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Looks the theme up at each repaint, while the colours of the children stay as the last
    // rebuild set them.
    painter.fillRect(rect(), viewTheme(*this)->pageBackground);
}

}  // namespace varnek
