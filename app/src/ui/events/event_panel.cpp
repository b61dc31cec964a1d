/*
 * Shows the list of earthquakes under a header with title, count and an optional collapse button.
 * The constructor builds every fixed part, including a stack with one page for the empty state and
 * one for the scrolling cards. After that setEvents stores a new list and syncCards brings badge,
 * cards and visible page in line with it. Language changes take a separate path through
 * applyTexts, which covers only the panel's own texts, since the cards refresh theirs themselves.
 */
#include "ui/events/event_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "texts/localized_text.h"
#include "theme/material_icons.h"
#include "ui/events/count_badge.h"
#include "ui/events/event_card.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"地震列表", u"Earthquake list", u"地震リスト", u"지진 목록"};
constexpr LocalizedText kCollapse{u"收起地震列表", u"Collapse earthquake list",
                                  u"地震リストを折りたたむ", u"지진 목록 접기"};
constexpr LocalizedText kEmpty{u"暂无地震数据", u"No earthquake data", u"地震データなし",
                               u"지진 데이터 없음"};

constexpr int kPadding = 12;
constexpr int kCardGap = 8;
constexpr double kEmptyIconSize = 40;

// The waves glyph above the empty list's text.
class EmptyState : public QWidget {
public:
    explicit EmptyState(QLabel* text, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("emptyState"));
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        // Reserves 48 pixels above the text for the glyph, which is painted and not a widget, so
        // that glyph and text are centred as one group.
        layout->addSpacing(static_cast<int>(kEmptyIconSize) + 8);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        m_text = text;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Positioned from the label's actual place, ending 8 above it: with the label's top at 200
        // the glyph covers 152 to 192. The 8 must match the spacing reserved in the constructor.
        const QRectF icon(0, m_text->geometry().top() - 8 - kEmptyIconSize, width(),
                          kEmptyIconSize);
        material_icons::paint(painter, icon, u"waves", kEmptyIconSize,
                              viewTheme(*this)->colors.onSurfaceVariant);
    }

private:
    QLabel* m_text;
};

}  // namespace

EventPanel::EventPanel(PickAction pick, CollapseAction collapse, double width, QWidget* parent)
    : QWidget(parent),
      m_pick(std::move(pick)),
      m_title(new QLabel(this)),
      m_badge(new CountBadge(this)),
      m_body(new QStackedWidget(this)),
      m_emptyText(new QLabel(this)),
      m_scroll(new QScrollArea(this)),
      m_cardsLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("eventPanel"));
    // A finite width fixes the panel; an infinite one means it takes the space its parent offers.
    if (std::isfinite(width)) {
        setFixedWidth(static_cast<int>(std::lround(width)));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    const AppTheme& theme = *viewTheme(*this);

    m_title->setObjectName(QStringLiteral("eventPanelTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(theme.text[TextRole::titleLarge].font);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, theme.text[TextRole::titleLarge].color);
    m_title->setPalette(titlePalette);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPadding, kPadding, kPadding, 8);
    header->setSpacing(8);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_badge);
    // Without a collapse action no button is created, which is why applyTexts checks m_collapse
    // before using it.
    if (collapse) {
        m_collapse = new QToolButton(this);
        m_collapse->setObjectName(QStringLiteral("eventPanelCollapse"));
        m_collapse->setAutoRaise(true);
        m_collapse->setIcon(
            material_icons::icon(u"chevron_right", 20, theme.colors.onSurfaceVariant));
        m_collapse->setIconSize(QSize(20, 20));
        connect(m_collapse, &QToolButton::clicked, this,
                [collapse = std::move(collapse)] { collapse(); });
        header->addWidget(m_collapse);
    }

    m_emptyText->setObjectName(QStringLiteral("emptyStateText"));
    m_emptyText->setTextFormat(Qt::PlainText);
    QPalette mutedPalette = m_emptyText->palette();
    mutedPalette.setColor(QPalette::WindowText, theme.colors.onSurfaceVariant);
    m_emptyText->setPalette(mutedPalette);
    auto* empty = new EmptyState(m_emptyText, m_body);

    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("eventCards"));
    cards->setAutoFillBackground(false);
    // m_cardsLayout was created without a parent; this hands it to the cards widget, which must
    // have its layout before it goes into the scroll area.
    cards->setLayout(m_cardsLayout);
    m_cardsLayout->setContentsMargins(kPadding, 0, kPadding, kPadding);
    m_cardsLayout->setSpacing(kCardGap);
    // Stays the last item and takes up the spare height, so a few cards sit at the top instead of
    // spreading out.
    m_cardsLayout->addStretch(1);
    m_scroll->setWidget(cards);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    // The order of adding sets the page numbers that syncCards switches between: 0 is the empty
    // state, 1 the cards.
    m_body->addWidget(empty);
    m_body->addWidget(m_scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_body, 1);

    // Both calls work on the widgets built above, so they come last. The first syncCards sees an
    // empty list and selects the empty page.
    applyTexts();
    syncCards();
}

void EventPanel::setEvents(const QList<EarthquakeEvent>& events) {
    if (events == m_events) {
        return;
    }
    m_events = events;
    syncCards();
}

// Reuses the existing cards instead of rebuilding the list. Going from 3 events to 5, with the
// limit not reached, keeps three cards and adds two compact ones; then each card gets the event at
// its own index.
void EventPanel::syncCards() {
    // Counts the whole list, including events beyond the card limit that get no card.
    m_badge->setCount(m_events.size());
    const auto wanted =
        static_cast<std::size_t>(std::min<qsizetype>(m_events.size(), 1 + kMaxCompactCards));
    while (m_cards.size() > wanted) {
        // Deleting a widget also takes it out of its layout. Removing from the back keeps the
        // large card in first place until the list is empty.
        delete m_cards.back();
        m_cards.pop_back();
    }
    while (m_cards.size() < wanted) {
        // Only the card at index 0 is large, so size follows position and an existing card never
        // has to change its size.
        const auto size = m_cards.empty() ? EventCard::Size::large : EventCard::Size::compact;
        auto* card = new EventCard(size, m_pick);
        // Before the closing stretch.
        m_cardsLayout->insertWidget(static_cast<int>(m_cards.size()), card);
        // Added after the insertion, which uses the old size as its position: with two cards
        // present, the third goes in at 2 and the stretch moves to 3.
        m_cards.push_back(card);
    }
    for (std::size_t i = 0; i < wanted; ++i) {
        // A card whose event is unchanged returns early, so updating all of them costs little.
        m_cards[i]->setEvent(m_events[static_cast<qsizetype>(i)]);
    }
    m_body->setCurrentIndex(m_events.isEmpty() ? 0 : 1);
}

void EventPanel::applyTexts() {
    const TextLanguage language = viewLanguage(*this);
    m_title->setText(kTitle.in(language).toString());
    m_emptyText->setText(kEmpty.in(language).toString());
    if (m_collapse) {
        const QString tip = kCollapse.in(language).toString();
        m_collapse->setToolTip(tip);
        // The button shows only an icon, so the tooltip text doubles as its name for screen
        // readers.
        m_collapse->setAccessibleName(tip);
    }
}

void EventPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->colors.surfaceContainerLow);
}

bool EventPanel::event(QEvent* event) {
    if (mayChangeViewLanguage(*event)) {
        applyTexts();
    }
    // The event still goes to the base class, which dispatches it to handlers such as paintEvent.
    return QWidget::event(event);
}

}  // namespace varnek
