/*
 * Turns a TrainingState into a few lines of text, shown in an outlined box with an end button, or
 * into one muted line when no drill is active. New state enters through showDrill, which takes the
 * texts from the static lines(), hides the labels it does not need and stores the two flags that
 * painting and shownLines() read. The state itself is not kept, so each change needs another call.
 * The end button only emits endRequested; the card stays as it is until showDrill is called.
 */
#include "ui/drills/drill_status_card.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/drills/drill_panel_texts.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// The most lines() returns: one when idle, two for a scenario, three otherwise. showDrill would
// silently drop a fourth, so raise this together with lines().
constexpr int kStatusLineCount = 3;
constexpr double kStatusCardRadius = 12.0;

QString reportNumberText(qint64 number, TextLanguage language) {
    const QString n = QString::number(number);
    // inLanguage takes its texts in the order Chinese, English, Japanese, Korean, like
    // LocalizedText.
    return inLanguage(language, QStringLiteral("第 %1 报").arg(n),
                      QStringLiteral("Report %1").arg(n), QStringLiteral("第 %1 報").arg(n),
                      QStringLiteral("제 %1보").arg(n));
}

QString repeatText(int seconds, TextLanguage language) {
    const QString n = QString::number(seconds);
    return inLanguage(language, QStringLiteral(" · 每 %1s 重复").arg(n),
                      QStringLiteral(" · Repeats every %1s").arg(n),
                      QStringLiteral(" · %1s ごとに繰り返し").arg(n),
                      QStringLiteral(" · %1초마다 반복").arg(n));
}

// Report 3 of 15 at 12.34 seconds gives the name followed by " · Report 3/15 · 12.3s after
// detection".
QString scenarioText(const TrainingState& state, TextLanguage language) {
    const QString n = QString::number(state.reportNum);
    const QString t = QString::number(state.scenarioTotal);
    const QString x = QString::number(state.scenarioElapsedS, 'f', 1);
    return state.scenarioName +
           inLanguage(language, QStringLiteral(" · 第 %1/%2 报").arg(n, t),
                      QStringLiteral(" · Report %1/%2").arg(n, t),
                      QStringLiteral(" · 第 %1/%2 報").arg(n, t),
                      QStringLiteral(" · 제 %1/%2보").arg(n, t)) +
           inLanguage(language, QStringLiteral(" · 检测后 %1s").arg(x),
                      QStringLiteral(" · %1s after detection").arg(x),
                      QStringLiteral(" · 検知後 %1s").arg(x),
                      QStringLiteral(" · 검지 후 %1초").arg(x));
}

}  // namespace

DrillStatusCard::DrillStatusCard(TextLanguage language, QWidget* parent)
    : QWidget(parent), m_language(language) {
    setObjectName(QStringLiteral("drillStatus"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 6);
    column->setSpacing(4);
    m_idle = new ClampedText(drill_texts::kNoDrill.in(language).toString(), TextRole::bodyMedium,
                             ClampedText::Ink::muted, 2, this);
    m_idle->setObjectName(QStringLiteral("noDrill"));
    column->addWidget(m_idle);
    for (int index = 0; index < kStatusLineCount; ++index) {
        auto* line =
            new ClampedText(QString(), index == 0 ? TextRole::titleSmall : TextRole::bodySmall,
                            ClampedText::Ink::normal, 2, this);
        line->setObjectName(QStringLiteral("statusLine%1").arg(index));
        m_lines.append(line);
        column->addWidget(line);
    }
    m_end = new QPushButton(drill_texts::kEndDrill.in(language).toString(), this);
    m_end->setObjectName(QStringLiteral("endDrill"));
    m_end->setFlat(true);
    column->addWidget(m_end, 0, Qt::AlignRight);
    connect(m_end, &QPushButton::clicked, this, &DrillStatusCard::endRequested);
    // Sends a default state down the normal path, so that flags, visibility and margins agree
    // before the first real one arrives.
    showDrill(TrainingState{});
}

QStringList DrillStatusCard::lines(const TrainingState& state, TextLanguage language) {
    if (!state.active) {
        return {drill_texts::kNoDrill.in(language).toString()};
    }
    // Magnitude 7.5 and depth 20 give "Drill: Off Miyagi Prefecture M7.5 Depth 20km" for that
    // place. The depth is rounded to whole kilometres.
    QStringList shown{state.place + QStringLiteral(" M") +
                      QString::number(state.magnitude, 'f', 1) + u' ' +
                      drill_texts::kDepthWord.in(language).toString() +
                      QString::number(state.depth, 'f', 0) + QStringLiteral("km")};
    // A replay stops at two lines: the event line and the estimated, lifted and repeat marks are
    // left out.
    if (state.scenarioActive()) {
        shown.append(scenarioText(state, language));
        return shown;
    }
    QString counter = reportNumberText(state.reportNum, language);
    if (state.plum) {
        counter += drill_texts::kEstimated.in(language);
    }
    if (state.cancelled) {
        counter += drill_texts::kLifted.in(language);
    }
    // Below one second there is no repeat mark. Report 2 with plum set and an interval of 30 reads
    // "Report 2 · Estimated hypocenter · Repeats every 30s".
    if (state.loopSeconds >= 1) {
        counter += repeatText(state.loopSeconds, language);
    }
    shown.append(counter);
    shown.append(drill_texts::kEvent.in(language).toString() + state.eventId);
    return shown;
}

void DrillStatusCard::showDrill(const TrainingState& state) {
    m_active = state.active;
    m_lifted = state.cancelled;
    // While idle the list stays empty, since lines() would return the idle text and m_idle already
    // shows it.
    const QStringList shown = m_active ? lines(state, m_language) : QStringList();
    for (int index = 0; index < kStatusLineCount; ++index) {
        ClampedText* line = m_lines[index];
        line->setText(index < shown.size() ? shown[index] : QString());
        line->setVisible(index < shown.size());
    }
    m_idle->setVisible(!m_active);
    m_end->setVisible(m_active);
    // The idle card has no border, so it gives up the side padding that keeps the text clear of
    // one.
    layout()->setContentsMargins(m_active ? QMargins(12, 10, 12, 6) : QMargins(0, 4, 0, 4));
    // The border depends on m_active and m_lifted, plain fields that trigger no repaint by
    // themselves.
    update();
}

QStringList DrillStatusCard::shownLines() const {
    if (!m_active) {
        return {m_idle->text()};
    }
    QStringList shown;
    for (const ClampedText* line : m_lines) {
        // isHidden() tells what showDrill set on the label itself. isVisible() would be false for
        // every line while the card's window is not on screen.
        if (!line->isHidden()) {
            shown.append(line->text());
        }
    }
    return shown;
}

void DrillStatusCard::paintEvent(QPaintEvent*) {
    if (!m_active) {
        return;
    }
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A lifted drill keeps its box but loses the primary colour.
    painter.setPen(QPen(m_lifted ? theme->colors.onSurfaceVariant : theme->colors.primary, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Half of the 1.5 pen falls outside the path; the inset of 1 keeps that 0.75 within the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kStatusCardRadius,
                            kStatusCardRadius);
}

}  // namespace varnek
