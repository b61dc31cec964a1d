#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "models/earthquake_event.h"

class QLabel;

namespace varnek {

class Clock;
class ClockTimer;
class EewDetail;
class EewHeader;
class EewSelector;

namespace eew_panel {

// True when there is an active warning to show: the layout then shows the
// early-warning panel in place of the earthquake list.
bool hasActiveEew(const QList<EarthquakeEvent>& events);

}  // namespace eew_panel

// The sidebar panel of the active early warnings. It shows one event in full
// (header and detail); with two or more it adds a row of chips to pick one and
// moves on to the next event every 6 s, pausing for 30 s after a pick by the
// user. The selection follows an event's id and report number, so a new report
// of the shown event starts again from the first event.
class EewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRotationMs = 6'000;
    static constexpr qint64 kPickPauseMs = 30'000;

    // events: the active list in display order; width: what the layout assigns.
    EewPanel(QList<EarthquakeEvent> events, double width, Clock& clock, QWidget* parent = nullptr);
    ~EewPanel() override;

    // The layout hands the inputs over again after every change of the
    // earthquake state; this restarts the rotation period.
    void setInputs(QList<EarthquakeEvent> events, double width);

    // The event shown: the first with the selected key, else the first event;
    // none for an empty list.
    std::optional<EarthquakeEvent> shownEvent() const;

    EewHeader* header() const { return m_header; }
    EewSelector* selector() const { return m_selector; }
    EewDetail* detail() const { return m_detail; }
    QLabel* endedLabel() const { return m_ended; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qsizetype shownIndex() const;
    void select(qsizetype index, bool manual);
    void syncRotation();
    void rotate();
    void rebuild();

    QList<EarthquakeEvent> m_events;
    Clock& m_clock;
    QString m_selectedKey;
    std::optional<qint64> m_lastManualPickMs;  // monotonic clock
    std::unique_ptr<ClockTimer> m_rotation;

    EewHeader* m_header;
    EewSelector* m_selector;
    EewDetail* m_detail;
    QLabel* m_ended;
};

}  // namespace varnek
