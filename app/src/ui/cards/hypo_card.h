#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace varnek {

class Clock;
class ClockTimer;
class HypoCardBody;
class ProviderScope;
struct HypoEstimate;

// The program's own hypocentre estimate as a card on the map. While several
// events are tracked it shows them in turn, one rotation period each; the
// mouse over the card holds the rotation, and a click, Enter or Space moves on
// at once. Takes no space while there is nothing to show.
class HypoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kTransitionMs = 450;
    static constexpr qint64 kFrameMs = 16;

    HypoCard(ProviderScope& scope, qint64 rotationPeriodMs, QWidget* parent = nullptr);
    ~HypoCard() override;

    // The body of the estimate on show (none while the card is empty).
    const HypoCardBody* body() const;
    bool paused() const { return m_paused; }
    bool inTransition() const { return !m_outgoing.isNull(); }

    // The body's size, or nothing while there is no body.
    QSize sizeHint() const override { return size(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void advance();
    void startTransition(HypoCardBody* outgoing);
    void stepTransition();
    void finishTransition();
    void setInteractive(bool interactive);

    ProviderScope& m_scope;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    std::unique_ptr<ClockTimer> m_frameTimer;
    std::optional<QString> m_selectedId;
    bool m_paused = false;
    bool m_interactive = false;
    QPointer<HypoCardBody> m_body;
    QPointer<HypoCardBody> m_outgoing;
    qint64 m_transitionStartMs = 0;
};

}  // namespace varnek
