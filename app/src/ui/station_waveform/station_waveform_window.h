#pragma once

#include "models/station.h"

#include <QWidget>

namespace varnek {

// The in-app stand-in for the station waveform window, shown when no second
// process could be started. The live waveform view is not part of this build:
// the window names the station and says so.
class StationWaveformWindow : public QWidget {
    Q_OBJECT
public:
    explicit StationWaveformWindow(Station station, QWidget* parent = nullptr);

    // Content box for a screen: width − 32 in 320..1180, height − 32 in 360..760.
    static QSize contentSizeFor(const QSize& screen);
    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();

private:
    Station m_station;
};

}  // namespace varnek
