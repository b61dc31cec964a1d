/*
 * Holds the list of bulletins and turns it into a header and a scrolling column of cards, or an
 * empty state when the list has no entries. A differing list, a new parent, a language change and
 * a palette change lead to the same rebuild, which deletes the widgets in the panel's layout and
 * makes new ones from m_alerts. A pointer to a child widget therefore must not be kept across such
 * a change. The scroll position is read before the deletion and given back to the new cards
 * afterwards.
 */
#include "ui/tsunami/tsunami_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "hazard/tsunami_gate.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/tsunami/tsunami_card.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace tsunami_panel {

// Replaces the whole text, not just the unknown part: "M不明" becomes "不明", while " 7.1 " becomes
// "7.1". The search for "NaN" is case-sensitive.
QString known(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u"不明") || trimmed.contains(u"NaN")) {
        return QStringLiteral("不明");
    }
    return trimmed;
}

}  // namespace tsunami_panel

namespace {

constexpr int kPadding = 16;
constexpr int kCardGap = 12;

// The number of bulletins, muted on a pill of the highest surface colour.
class CountBadge : public QLabel {
public:
    CountBadge(qsizetype count, const AppTheme& theme, QWidget* parent)
        : QLabel(QString::number(count), parent) {
        setObjectName(QStringLiteral("countBadge"));
        setFont(theme.text[TextRole::labelLarge].font);
        setAlignment(Qt::AlignCenter);
        // The margins count in the label's size hint, so the pill grows with the digits and keeps
        // 10 pixels beside them.
        setContentsMargins(10, 2, 10, 2);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, theme.colors.onSurfaceVariant);
        setPalette(palette);
        m_fill = theme.colors.surfaceContainerHighest;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // Half the height as radius makes the ends full half circles: a badge 24 high gets a
        // radius of 12.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(rect(), radius, radius);
        // QLabel::paintEvent opens its own painter on this widget, and only one may be active at a
        // time. The order also matters: the number is drawn over the pill.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// A waves icon above the words that there is nothing to show.
class EmptyState : public QWidget {
public:
    EmptyState(const QString& text, const AppTheme& theme, QWidget* parent)
        : QWidget(parent), m_color(theme.colors.onSurfaceVariant) {
        setObjectName(QStringLiteral("emptyState"));
        auto* column = new QVBoxLayout(this);
        // This stretch and the equal one at the end centre the icon and text vertically.
        column->addStretch(1);
        auto* icon = new QLabel(this);
        // The colour is drawn into the pixmap here, so a new theme reaches the icon only through a
        // new EmptyState, which rebuild makes.
        icon->setPixmap(material_icons::pixmap(u"waves", kIconSize, devicePixelRatioF(), m_color));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("emptyText"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(theme.text[TextRole::bodyLarge].font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_color);
        label->setPalette(palette);
        column->addWidget(label);
        column->addStretch(1);
    }

private:
    static constexpr double kIconSize = 48;
    QColor m_color;
};

}  // namespace

TsunamiPanel::TsunamiPanel(QList<TsunamiAlert> alerts, QWidget* parent)
    : QWidget(parent), m_alerts(std::move(alerts)) {
    setObjectName(QStringLiteral("tsunamiPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Needs the column set above: rebuild fetches it with layout() and does not check for null.
    rebuild();
}

void TsunamiPanel::setAlerts(QList<TsunamiAlert> alerts) {
    // Polls hand the same list over again; rebuilding would only lose the reader's place.
    if (alerts == m_alerts) {
        return;
    }
    // Reached only when the lists differ by value, so a change in a single field that the
    // comparison covers is enough to rebuild the whole page.
    m_alerts = std::move(alerts);
    rebuild();
}

void TsunamiPanel::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const auto* previousBody = findChild<QScrollArea*>(QStringLiteral("tsunamiCards"));
    // Read before the loop below deletes the old scroll area. It is 0 on the first build and after
    // an empty state, so cards then start at the top.
    const int scrolled = previousBody ? previousBody->verticalScrollBar()->value() : 0;
    // takeAt hands over the layout item but leaves its widget a child of the panel, so both are
    // deleted. Without deleting the widget, the old header and cards would stay on the panel
    // beneath the new ones.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto theme = viewTheme(*this);
    const TsunamiTexts texts = TsunamiTexts::of(*this);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("tsunamiHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kPadding, kPadding, kPadding, 8);
    auto* title = new QLabel(texts.title(), header);
    title->setObjectName(QStringLiteral("tsunamiTitle"));
    title->setFont(theme->text[TextRole::titleLarge].font);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, theme->text[TextRole::titleLarge].color);
    title->setPalette(titlePalette);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(new CountBadge(m_alerts.size(), *theme, header));
    column->addWidget(header);

    if (m_alerts.isEmpty()) {
        // The stretch factor gives the empty state the height left under the header.
        column->addWidget(new EmptyState(texts.empty(), *theme, this), 1);
        return;
    }
    auto* body = new QScrollArea(this);
    body->setObjectName(QStringLiteral("tsunamiCards"));
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->viewport()->setAutoFillBackground(false);
    auto* cards = new QWidget(body);
    cards->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(cards);
    list->setContentsMargins(kPadding, 0, kPadding, kPadding);
    list->setSpacing(kCardGap);
    for (const TsunamiAlert& alert : m_alerts) {
        // The whole list goes along because the earlier report of the same event is looked up in
        // it.
        list->addWidget(
            new TsunamiCard(alert, tsunami_gate::previousGradedReport(alert, m_alerts), cards));
    }
    list->addStretch(1);
    body->setWidget(cards);
    // The new scroll bar has no proper range until the layout has run, and a value set now would
    // be clamped. That is why the position is set through a queued call. Having body as its
    // context drops the call if another rebuild deletes body first. A shorter list clamps the
    // position: 600 becomes 400 when 400 is the new maximum.
    column->addWidget(body, 1);
    // The new cards keep the place the reader had scrolled to, once they are laid out.
    QMetaObject::invokeMethod(
        body, [body, scrolled] { body->verticalScrollBar()->setValue(scrolled); },
        Qt::QueuedConnection);
}

bool TsunamiPanel::event(QEvent* event) {
    // The base class handles the event first, and its answer is returned unchanged whether or not
    // a rebuild follows.
    const bool handled = QWidget::event(event);
    // Placed in another tree, the panel takes that tree's language and theme.
    if (event->type() == QEvent::ParentChange) {
        rebuild();
    }
    return handled;
}

void TsunamiPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme change reaches the views as a palette change.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        rebuild();
    }
}

void TsunamiPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->colors.surfaceContainerLow);
}

}  // namespace varnek
