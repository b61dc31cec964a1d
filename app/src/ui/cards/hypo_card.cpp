/*
 * Shows one estimate at a time from those held by hypoProvider and rotates through them by timer,
 * click or key. Provider changes, locale changes and advance lead to rebuild, which reads the
 * current state, finds the selected estimate by id and updates the body and the card's size. When
 * another estimate takes over on a visible card, the old body becomes m_outgoing and the frame
 * timer slides it away until finishTransition deletes it.
 */
#include "ui/cards/hypo_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "clock/clock.h"
#include "config/settings.h"
#include "map/cubic_bezier_easing.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/hypo_provider.h"
#include "ui/cards/hypo_card_body.h"
#include "ui/language/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr CubicBezierEasing kEaseOutCubic{0.215, 0.61, 0.355, 1.0};
constexpr CubicBezierEasing kEaseInCubic{0.55, 0.055, 0.675, 0.19};

// The opacity effect is created on the first call for a body and reused on later frames; the body
// owns it.
void place(HypoCardBody& body, double top, double opacity) {
    body.move(0, static_cast<int>(std::lround(top)));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(body.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&body);
        body.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace

HypoCard::HypoCard(ProviderScope& scope, qint64 rotationPeriodMs, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_timer(m_clock.createTimer()),
      m_frameTimer(m_clock.createTimer()) {
    setAccessibleName(QStringLiteral("hypo_card"));
    setFixedSize(0, 0);
    m_scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    m_scope.listen(hypoProvider, this, [this](const auto&) { rebuild(); });
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] {
        // A pause skips ticks while the timer keeps running, so after the pointer leaves, the next
        // change can come sooner than a full period.
        if (!m_paused) {
            advance();
        }
    });
    m_timer->setSingleShot(false);
    m_timer->start(rotationPeriodMs);
    connect(m_frameTimer.get(), &ClockTimer::timeout, this, &HypoCard::stepTransition);
    m_frameTimer->setSingleShot(false);
    // Comes last because rebuild can reach finishTransition, which uses the frame timer.
    rebuild();
}

HypoCard::~HypoCard() = default;

const HypoCardBody* HypoCard::body() const {
    return m_body;
}

void HypoCard::rebuild() {
    const std::shared_ptr<const std::optional<HypoEstimate>> held = m_scope.watch(hypoProvider);
    if (!m_scope.watch(settingsProvider)->hypoEnabled || !*held) {
        // The transition ends before the body is deleted, because finishTransition still positions
        // m_body. m_selectedId is kept, so the same estimate returns if it is still listed when
        // the card reappears.
        finishTransition();
        delete m_body;
        setInteractive(false);
        setFixedSize(0, 0);
        return;
    }
    const QList<HypoEstimate> rotation = (*held)->stableEvents();
    // Matching by id keeps the selection when the list is reordered or the estimate's values
    // change.
    auto shown = std::find_if(rotation.begin(), rotation.end(), [this](const HypoEstimate& e) {
        return m_selectedId && e.id == *m_selectedId;
    });
    if (shown == rotation.end()) {
        shown = rotation.begin();
        m_selectedId = shown->id;
    }
    const qsizetype position = shown - rotation.begin() + 1;
    setInteractive(rotation.size() > 1);

    HypoCardBody* previous = m_body;
    // New data for the same estimate updates the existing body in place, without a transition.
    if (!previous || previous->estimateId() != shown->id) {
        m_body = new HypoCardBody(this);
    }
    m_body->setEstimate(*shown, position, rotation.size(), viewLanguage(*this), *viewTheme(*this));
    // The height is read after setEstimate, so that the card takes the size of the new contents.
    setFixedSize(HypoCardBody::kWidth, m_body->height());
    m_body->show();
    if (previous && previous != m_body) {
        if (m_interactive && isVisible()) {
            startTransition(previous);
        } else {
            finishTransition();
            delete previous;
            place(*m_body, 0, 1);
        }
    }
}

void HypoCard::advance() {
    const std::shared_ptr<const std::optional<HypoEstimate>> held = m_scope.watch(hypoProvider);
    if (!*held) {
        return;
    }
    const QList<HypoEstimate> rotation = (*held)->stableEvents();
    if (rotation.size() < 2) {
        return;
    }
    qsizetype index = 0;
    for (qsizetype i = 0; i < rotation.size(); ++i) {
        if (m_selectedId && rotation[i].id == *m_selectedId) {
            index = i;
            break;
        }
    }
    // The remainder wraps the last entry to the first: index 2 of 3 leads to 0. If the selected id
    // is gone, index stays 0 and the second entry is next.
    m_selectedId = rotation[(index + 1) % rotation.size()].id;
    rebuild();
}

void HypoCard::startTransition(HypoCardBody* outgoing) {
    // A body still leaving from the last change goes at once.
    finishTransition();
    // Assigned only after finishTransition, which would otherwise delete this body as well.
    m_outgoing = outgoing;
    m_transitionStartMs = m_clock.monotonicMs();
    m_frameTimer->start(kFrameMs);
    // Places both bodies at their starting positions now, so the new one is not seen at full
    // opacity before the first timer tick.
    stepTransition();
}

void HypoCard::stepTransition() {
    if (!m_outgoing || !m_body) {
        finishTransition();
        return;
    }
    // Progress comes from elapsed time, not from a count of frames, so late ticks skip ahead
    // instead of lengthening the transition.
    const double t = std::clamp(
        static_cast<double>(m_clock.monotonicMs() - m_transitionStartMs) / kTransitionMs, 0.0, 1.0);
    if (t >= 1.0) {
        finishTransition();
        return;
    }
    const double in = kEaseOutCubic.at(t);
    const double out = kEaseInCubic.at(t);
    // The new body rises from one height below while the old one leaves upwards. With height 80
    // and in = 0.75, the new body is at 20 with opacity 0.75.
    place(*m_body, m_body->height() * (1.0 - in), in);
    place(*m_outgoing, -m_outgoing->height() * out, 1.0 - out);
}

// Jumps to the end state from any point of a transition. It is also called when none is running,
// so its steps must hold for that case too.
void HypoCard::finishTransition() {
    m_frameTimer->stop();
    delete m_outgoing;
    if (m_body) {
        place(*m_body, 0, 1);
    }
}

void HypoCard::setInteractive(bool interactive) {
    m_interactive = interactive;
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    // A card that stops rotating under the pointer drops its pause, since enterEvent sets one only
    // on an interactive card.
    if (!interactive) {
        m_paused = false;
    }
}

void HypoCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_interactive) {
        m_paused = true;
    }
}

void HypoCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_paused = false;
}

void HypoCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card cancels the click. Clicks and keys work during a pause, as only
    // the timer checks m_paused.
    if (m_interactive && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        advance();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void HypoCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_interactive && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        advance();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HypoCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // rebuild hands the body the view's language afresh, which renews its texts.
    if (event->type() == QEvent::LocaleChange) {
        rebuild();
    }
}

}  // namespace varnek
