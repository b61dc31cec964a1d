/*
 * Rebuilds the bar over the typhoon map from the page's state: a scrolling strip of chips, then at
 * most one banner. Each rebuild discards the earlier widgets and makes new ones, so a chip keeps
 * the selection it was made with until the next rebuild. A tap changes nothing here; it is passed
 * on as chipTapped.
 */
#include "ui/typhoon/typhoon_top_bar.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/detail/choice_chip.h"
#include "ui/detail/info_banner.h"
#include "ui/typhoon/typhoon_view_state.h"
#include "ui/widgets/layout_items.h"

namespace varnek {

namespace typhoon_top_bar {

QString briefLabel(const TyStr& texts, const TyphoonBrief& brief) {
    const std::optional<int> number = brief.number();
    if (brief.isNamed()) {
        return number ? brief.name + u' ' + texts.typhoonNo(*number) : brief.name;
    }
    return number ? texts.unnamed() + u' ' + brief.id : texts.unnamed();
}

}  // namespace typhoon_top_bar

namespace {

// Makes one chip per brief in a see-through strip that scrolls sideways; the scroll area is a
// child of the bar.
QWidget* chipRow(const QList<TyphoonBrief>& briefs, const QString& selectedId, const TyStr& texts,
                 TyphoonTopBar& bar) {
    auto* scroll = new QScrollArea(&bar);
    scroll->setObjectName(QStringLiteral("typhoonChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget(scroll);
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const TyphoonBrief& brief : briefs) {
        auto* chip = new ChoiceChip(typhoon_top_bar::briefLabel(texts, brief), strip);
        chip->setSelected(brief.id == selectedId);
        // The brief and the selected id are captured by value because the chip outlives this call
        // and the lists it was made from. With the bar as context, the connection ends when the
        // bar is destroyed.
        QObject::connect(chip, &Pressable::clicked, &bar, [&bar, brief, selectedId] {
            if (brief.id != selectedId) {
                Q_EMIT bar.chipTapped(brief);
            }
        });
        row->addWidget(chip);
    }
    // Takes up the spare width, so that a few chips stay at the left instead of spreading out.
    row->addStretch(1);
    // QScrollArea::setWidget turns the strip's background filling on, so it has to be turned off
    // again after this call.
    scroll->setWidget(strip);
    // The scroll area paints its content's background; the map shows through the row instead.
    strip->setAutoFillBackground(false);
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroll->setPalette(clear);
    scroll->setFixedHeight(ChoiceChip::kHeight + 2);
    return scroll;
}

}  // namespace

TyphoonTopBar::TyphoonTopBar(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    setAttribute(Qt::WA_TranslucentBackground);
}

// A banner as wide as its text, beside an empty stretch, so the bar's height for its width is
// the wrapped banner's.
void TyphoonTopBar::addBanner(const QString& text) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new InfoBanner(text, row));
    line->addStretch(1);
    m_column->addWidget(row);
}

void TyphoonTopBar::rebuild(const TyphoonViewState& state, const TyStr& texts) {
    discardItems(*m_column);
    QList<TyphoonBrief> chips = state.briefs;
    // With no active typhoon listed, the selected one still gets a chip, which is then the only
    // one and marked as selected.
    if (chips.isEmpty() && state.selected) {
        chips.append(*state.selected);
    }
    if (!chips.isEmpty()) {
        m_column->addWidget(
            chipRow(chips, state.selected ? state.selected->id : QString(), texts, *this));
    }
    // A selected typhoon is named in the banner even while the list loads. Without one, the notice
    // waits until the list has neither failed nor is still loading, so that an unanswered request
    // does not read as an empty result.
    if (state.noActive && state.selected) {
        const QString label = typhoon_top_bar::briefLabel(texts, *state.selected);
        addBanner(texts.noActive() + u'。' + texts.noActiveShowing(label));
    } else if (state.noActive && !state.selected && !state.loadingList && !state.listFailed) {
        addBanner(texts.noActiveNothing());
    }
    // A layout leaves hidden widgets out of its size, so the new items are shown before the bar is
    // fitted to them.
    showItems(*m_column);
    adjustSize();
}

}  // namespace varnek
