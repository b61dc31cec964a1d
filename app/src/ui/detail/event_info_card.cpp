/*
 * Builds a card from a back button and a column whose first line holds the place and whose second
 * holds the facts. The constructor lays down this frame, and the add methods append to one of two
 * layouts: m_titleLine for things beside the place, m_column for rows beneath the facts. Order on
 * screen is therefore the order of the calls. A click on back leaves the card as a signal, so the
 * card needs no knowledge of the page.
 */
#include "ui/detail/event_info_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/detail/card_link.h"
#include "ui/detail/raised_card.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr double kCardOpacity = 0.96;
constexpr double kCardRadius = 18;
constexpr int kCardSpinner = 14;

}  // namespace

EventInfoCard::EventInfoCard(const QString& backText, const QString& place, const QString& facts,
                             QWidget* parent)
    : QWidget(parent), m_titleLine(new QHBoxLayout), m_column(new QVBoxLayout) {
    setObjectName(QStringLiteral("infoCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 10, 14, 12);
    row->setSpacing(6);
    auto* back = new IconButton(QStringLiteral("arrow_back"), backText, this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &EventInfoCard::backRequested);
    // Aligned to the top, so the arrow stays beside the place however many rows the card gains.
    row->addWidget(back, 0, Qt::AlignTop);
    m_column->setSpacing(3);
    m_titleLine->setSpacing(8);
    auto* title = new ClampedText(place, TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("place"));
    title->setBold(true);
    // The stretch gives the place the free width and leaves a spinner or chip its own width at the
    // end.
    m_titleLine->addWidget(title, 1);
    m_column->addLayout(m_titleLine);
    auto* factsLine = new ClampedText(facts, TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    factsLine->setObjectName(QStringLiteral("facts"));
    m_column->addWidget(factsLine);
    row->addLayout(m_column, 1);
}

// Each call appends another ring, so call it at most once per card.
void EventInfoCard::showSpinner(Clock& clock) {
    auto* spinner = new ProgressRing(clock, kCardSpinner, 2, this);
    spinner->setObjectName(QStringLiteral("loading"));
    m_titleLine->addWidget(spinner);
}

void EventInfoCard::addToTitle(QWidget* widget) {
    m_titleLine->addWidget(widget);
}

void EventInfoCard::addRow(QWidget* row) {
    // The layout makes the row a child of the card, which deletes it along with itself.
    m_column->addWidget(row);
}

CardLink* EventInfoCard::addLink(const QString& name, const QString& icon, const QString& text) {
    auto* link = new CardLink(icon, text, viewTheme(*this)->colors.primary, this);
    link->setObjectName(name);
    // Left alignment keeps the link at its own width instead of stretching it across the column.
    m_column->addWidget(link, 0, Qt::AlignLeft);
    return link;
}

void EventInfoCard::paintEvent(QPaintEvent*) {
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, kCardOpacity),
                    kCardRadius);
}

}  // namespace varnek
