#include "ui/about/easter_egg_trigger.h"

#include <QPainter>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "platform/animation_preference.h"
#include "theme/app_theme.h"
#include "ui/about/easter_egg_dialog.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

EasterEggTrigger::EasterEggTrigger(Clock& clock, QWidget* child, QWidget* parent,
                                   std::function<bool()> animationsDisabled)
    : Pressable(parent),
      m_clock(clock),
      m_animationsDisabled(
          animationsDisabled
              ? std::move(animationsDisabled)
              : std::function<bool()>(animation_preference::platformDisablesAnimations)),
      m_reset(clock.createTimer()) {
    setObjectName(QStringLiteral("easterEggTrigger"));
    // The hidden dialog stays hidden: no pointing hand, no hover wash.
    unsetCursor();
    setAttribute(Qt::WA_Hover, false);
    m_reset->setSingleShot(true);
    connect(m_reset.get(), &ClockTimer::timeout, this, [this] { m_taps = 0; });
    connect(this, &QAbstractButton::clicked, this, &EasterEggTrigger::tap);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    // Every tap on the child lands here, whatever the child would do with it.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(child);
    setAccessibleName(child->accessibleName());
}

EasterEggTrigger::~EasterEggTrigger() = default;

// Out of line: the pointer converts only where the dialog's class is complete.
EasterEggDialog* EasterEggTrigger::dialog() const {
    return m_dialog;
}

QSize EasterEggTrigger::sizeHint() const {
    return layout()->sizeHint();
}

QSize EasterEggTrigger::minimumSizeHint() const {
    return layout()->minimumSize();
}

void EasterEggTrigger::tap() {
    m_reset->stop();
    ++m_taps;
    if (m_taps >= kTaps) {
        m_taps = 0;
        openDialog();
        return;
    }
    m_reset->start(kPauseMs);
}

void EasterEggTrigger::openDialog() {
    auto* dialog = new EasterEggDialog(m_clock, m_animationsDisabled, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
}

void EasterEggTrigger::paintEvent(QPaintEvent*) {
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(viewTheme(*this)->colors.primary, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void EasterEggTrigger::hideEvent(QHideEvent* event) {
    // Leaving the page forgets the taps so far.
    m_reset->stop();
    m_taps = 0;
    Pressable::hideEvent(event);
}

}  // namespace varnek
