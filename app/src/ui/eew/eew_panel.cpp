/*
 * Keeps one warning of a list on show and moves between them by hand or by timer. The state that
 * matters is m_events and m_selectedKey: setInputs, select and the constructor change them and
 * then call rebuild, which pushes fresh content into the header, detail and chips. A chip pick
 * reaches select through the callback given to the selector, a timer tick through rotate. Theme,
 * language and parent changes call rebuild alone and leave the selection as it is.
 */
#include "ui/eew/eew_panel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "l10n/app_locale.h"
#include "theme/app_theme.h"
#include "ui/eew/eew_detail.h"
#include "ui/eew/eew_header.h"
#include "ui/eew/eew_selector.h"
#include "ui/eew/eew_style.h"
#include "ui/eew/eew_texts.h"
#include "ui/language/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Two reports of one earthquake have different keys.
QString keyOf(const EarthquakeEvent* event) {
    // Event "a" with report 3 gives "a_3"; a null event gives a null string, which stands for no
    // selection.
    return event == nullptr ? QString() : event->id + u'_' + QString::number(event->reportNum);
}

qsizetype indexOfKey(const QList<EarthquakeEvent>& events, const QString& key) {
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (keyOf(&events[i]) == key) {
            return i;
        }
    }
    return -1;
}

}  // namespace

namespace eew_panel {

bool hasActiveEew(const QList<EarthquakeEvent>& events) {
    return !events.isEmpty();
}

}  // namespace eew_panel

EewPanel::EewPanel(QList<EarthquakeEvent> events, double width, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_events(std::move(events)),
      m_clock(clock),
      m_header(new EewHeader(this)),
      m_selector(new EewSelector([this](qsizetype index) { select(index, true); }, this)),
      m_detail(new EewDetail(this)),
      m_ended(new QLabel(this)) {
    setFixedWidth(qMax(1, qRound(width)));
    m_ended->setAlignment(Qt::AlignCenter);
    m_ended->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(eew_style::kPadding, eew_style::kPadding, eew_style::kPadding,
                               eew_style::kPadding);
    layout->setSpacing(eew_style::kGap);
    layout->addWidget(m_header);
    layout->addWidget(m_selector);
    layout->addWidget(m_detail, 1);
    layout->addWidget(m_ended, 1);

    // The key must be set before rebuild, which looks the shown event up by it.
    m_selectedKey = keyOf(m_events.isEmpty() ? nullptr : &m_events.front());
    rebuild();
    syncRotation();
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
EewPanel::~EewPanel() = default;

void EewPanel::setInputs(QList<EarthquakeEvent> events, double width) {
    m_events = std::move(events);
    setFixedWidth(qMax(1, qRound(width)));
    // A selection still in the list is kept even if its position changed; otherwise the first
    // event takes over, or the key becomes null for an empty list.
    if (indexOfKey(m_events, m_selectedKey) < 0) {
        m_selectedKey = keyOf(m_events.isEmpty() ? nullptr : &m_events.front());
    }
    rebuild();
    syncRotation();
}

std::optional<EarthquakeEvent> EewPanel::shownEvent() const {
    const qsizetype index = shownIndex();
    return index < 0 ? std::nullopt : std::optional(m_events[index]);
}

qsizetype EewPanel::shownIndex() const {
    if (m_events.isEmpty()) {
        return -1;
    }
    return qMax<qsizetype>(0, indexOfKey(m_events, m_selectedKey));
}

void EewPanel::select(qsizetype index, bool manual) {
    if (index < 0 || index >= m_events.size()) {
        return;
    }
    m_selectedKey = keyOf(&m_events[index]);
    if (manual) {
        m_lastManualPickMs = m_clock.monotonicMs();
    }
    rebuild();
}

void EewPanel::syncRotation() {
    // Dropping the old timer first stops rotation when fewer than two events remain and restarts
    // the full period otherwise. rotate must not call this, as it would destroy the timer whose
    // signal is being handled.
    m_rotation.reset();
    if (m_events.size() < 2) {
        return;
    }
    m_rotation = m_clock.createTimer();
    connect(m_rotation.get(), &ClockTimer::timeout, this, &EewPanel::rotate);
    m_rotation->start(kRotationMs);
}

void EewPanel::rotate() {
    if (!isVisible() || m_events.size() < 2) {
        return;
    }
    // After a pick at 10,000 ms, ticks up to 39,999 ms are skipped and one at 40,000 ms moves on.
    // The pick does not restart the timer, so the next move waits for the first tick after the
    // pause.
    if (m_lastManualPickMs && m_clock.monotonicMs() - *m_lastManualPickMs < kPickPauseMs) {
        return;
    }
    const std::optional<EarthquakeEvent> shown = shownEvent();
    const qsizetype index = indexOfKey(m_events, keyOf(shown ? &*shown : nullptr));
    // The remainder wraps from the last event to the first: with three events, index 2 gives 3 % 3
    // = 0.
    select((index + 1) % m_events.size(), false);
}

void EewPanel::rebuild() {
    const auto theme = viewTheme(*this);
    const TextLanguage language = viewLanguage(*this);
    const qsizetype shown = shownIndex();
    const bool empty = shown < 0;

    m_header->setVisible(!empty);
    m_detail->setVisible(!empty);
    m_selector->setVisible(m_events.size() >= 2);
    m_ended->setVisible(empty);

    QPalette endedPalette = m_ended->palette();
    endedPalette.setColor(QPalette::WindowText, theme->colors.onSurfaceVariant);
    m_ended->setPalette(endedPalette);
    m_ended->setFont(theme->text[TextRole::bodyLarge].font);
    m_ended->setText(eew_texts::kEnded.in(language).toString());
    // Must come before the indexing below, since shown is -1 here. The header and detail keep
    // their old content while hidden.
    if (empty) {
        return;
    }
    const EarthquakeEvent& event = m_events[shown];
    m_header->setContent(eewHeaderContent(event, m_events.size(), language, theme->colors));
    // The detail takes two languages: that of this view and that of the current app locale.
    m_detail->setContent(
        eewDetailContent(event, language, textLanguageOf(gCurrentAppLocale.languageCode)));
    if (m_events.size() >= 2) {
        QList<EewChipContent> chips;
        for (const EarthquakeEvent& each : m_events) {
            chips.append(eewChipContent(each, language));
        }
        m_selector->setChips(chips, shown);
    }
}

bool EewPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Placed under another root: its language and theme may differ.
    if (event->type() == QEvent::ParentChange) {
        rebuild();
    }
    return handled;
}

void EewPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // rebuild sets the palette of m_ended, not of the panel, so handling a palette change does not
    // trigger another one here.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        rebuild();
    }
}

void EewPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->colors.surfaceContainerLow);
}

}  // namespace varnek
