/*
 * Shows a passing message over a window, at most one at a time. showShortMessage finds the window
 * of the given widget, sends off the message already there and creates a new one, which then looks
 * after itself: it follows the window's size through an event filter and deletes itself when its
 * timer fires. The window is its parent, so it also goes if the window is destroyed first.
 */
#include "ui/widgets/short_message.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <memory>

#include "clock/clock.h"

namespace varnek {

namespace {

constexpr int kMargin = 16;

// Keeps itself at the bottom centre of its window and goes when its time is up.
class ShortMessage final : public QLabel {
public:
    ShortMessage(QWidget& window, const QString& text, qint64 shownMs)
        : QLabel(text, &window), m_timer(Clock::system().createTimer()) {
        // showShortMessage finds an earlier message by this name, so the two strings must stay the
        // same.
        setObjectName(QStringLiteral("shortMessage"));
        setWordWrap(true);
        setMargin(12);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        window.installEventFilter(this);
        m_timer->setSingleShot(true);
        connect(m_timer.get(), &ClockTimer::timeout, this, &QObject::deleteLater);
        m_timer->start(shownMs);
        // Comes after the word wrap and margin are set, since heightForWidth depends on both.
        place();
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            place();
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget& window = *parentWidget();
        // A window 800 wide gives min(768, 560) = 560, placed at x = 120; one 400 wide gives 368
        // at x = 16.
        const int width = std::min(window.width() - 2 * kMargin, 560);
        const int height = heightForWidth(width);
        setGeometry((window.width() - width) / 2, window.height() - height - kMargin, width,
                    height);
    }

    std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace

void showShortMessage(QWidget& context, const QString& text, qint64 shownMs) {
    QWidget& window = *context.window();
    for (QObject* child : window.children()) {
        if (child->objectName() == QLatin1String("shortMessage")) {
            // Deferred because deleting a child here would change the list being walked.
            child->deleteLater();
        }
    }
    new ShortMessage(window, text, shownMs);
}

}  // namespace varnek
