#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

#include "models/earthquake_event.h"
#include "ui/cards/wave_arrival.h"

class QLabel;

namespace varnek {

class Clock;
class ClockTimer;
class ProviderScope;
struct WaveCountdownTexts;

class ElidedLabel;

namespace card_parts {
class CardFrame;
class IconView;
class Pill;
class Swatch;
}  // namespace card_parts

namespace wave_countdown {

// The first of the active warnings that can be counted down: not cancelled,
// an early warning or a drill, with an epicentre (0, 0 counts as none) and an
// origin time that reads as an instant. None when no event passes.
std::optional<EarthquakeEvent> countdownEvent(const QList<EarthquakeEvent>& events);

}  // namespace wave_countdown

class WaveCountdownChannel;

// The seconds until the P and S waves of the current warning reach home, when
// each arrives, how strong the shaking there is expected to be and a hint on
// what to do. Counts on the device's own clock, once a second while it shows
// an event; takes no space without one and lets every mouse event through.
class WaveCountdownCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr qint64 kTickMs = 1000;
    static constexpr QRgb kPColor = 0x5CD2FF;
    static constexpr QRgb kSColor = 0xFF7043;
    static constexpr QRgb kWarningAccent = 0xE53935;
    static constexpr QRgb kForecastAccent = 0xFFA726;

    explicit WaveCountdownCard(ProviderScope& scope, QWidget* parent = nullptr);
    ~WaveCountdownCard() override;

    // Whether the last rebuild showed an event.
    bool showsEvent() const { return m_visible; }
    QColor accent() const { return m_accent; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void tick();
    void syncVisibility(bool visible);
    void showCountdown(const EarthquakeEvent& event);
    void showHeader(const EarthquakeEvent& event, const std::optional<WaveArrival>& arrival,
                    std::optional<LatLng> home, const WaveCountdownTexts& texts);
    void showCounting(const EarthquakeEvent& event, const WaveArrival& arrival,
                      const WaveCountdownTexts& texts);
    EpochUs now() const;

    ProviderScope& m_scope;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    qint64 m_nowMs;
    bool m_visible = false;
    QColor m_accent;
    QMetaObject::Connection m_arvWatch;

    card_parts::CardFrame* m_frame;
    card_parts::IconView* m_waveIcon;
    QLabel* m_title;
    QLabel* m_subtitle;
    card_parts::Pill* m_drillBadge;
    card_parts::Pill* m_estimateBadge;
    QWidget* m_noLocationRow;
    card_parts::IconView* m_noLocationIcon;
    QLabel* m_noLocation;
    QWidget* m_countingPart;
    ElidedLabel* m_hint;
    WaveCountdownChannel* m_pChannel;
    WaveCountdownChannel* m_sChannel;
    card_parts::Swatch* m_rule;
    card_parts::IconView* m_homeIcon;
    QLabel* m_place;
    QLabel* m_quake;
};

}  // namespace varnek
