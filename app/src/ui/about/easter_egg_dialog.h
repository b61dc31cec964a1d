#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "ui/about/easter_egg_picture.h"

class QLabel;
class QPushButton;

namespace varnek {

class Clock;
class ClockTimer;
class ClampedText;

// The hidden dialog: a pelican riding a bicycle, and a night sky whose seven stars the user
// lights one by one until they draw a whale. The ride moves only while it is shown and the
// desktop does not ask for animations to be left out.
class EasterEggDialog final : public QDialog {
    Q_OBJECT
public:
    using Scene = EasterEggPicture::Scene;

    static constexpr qint64 kRideCycleMs = 3000;
    static constexpr qint64 kFrameMs = 16;
    static constexpr int kWidth = 340;

    // animationsDisabled: asked again whenever the dialog's environment changes.
    EasterEggDialog(Clock& clock, std::function<bool()> animationsDisabled,
                    QWidget* parent = nullptr);
    ~EasterEggDialog() override;

    Scene scene() const { return m_scene; }
    int litStars() const { return m_lit; }
    qreal ridePhase() const { return m_phase; }
    bool rideRunning() const;

    void switchScene();
    // One more star, or all of them out again once the whale is complete.
    void pressStar();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void updateMotion();
    void advanceRide();

    Clock& m_clock;
    std::function<bool()> m_animationsDisabled;
    std::unique_ptr<ClockTimer> m_ride;
    qint64 m_lastFrameMs = 0;
    Scene m_scene = Scene::ride;
    int m_lit = 0;
    qreal m_phase = 0;

    ClampedText* m_title = nullptr;
    EasterEggPicture* m_picture = nullptr;
    ClampedText* m_caption = nullptr;
    QPushButton* m_star = nullptr;
    QPushButton* m_switch = nullptr;
};

}  // namespace varnek
