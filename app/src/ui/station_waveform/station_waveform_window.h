#pragma once

#include "models/station.h"

#include <QWidget>

namespace varnek {

class ProviderScope;
class StationWaveformView;

// The station waveform view inside the program, for the map's dialog when no window of its
// own could be started: its feed comes from the signed-in account, and its close button asks
// the dialog to close.
class StationWaveformWindow : public QWidget {
    Q_OBJECT
public:
    StationWaveformWindow(ProviderScope& scope, Station station, QWidget* parent = nullptr);

    // Content box for a screen: width − 32 in 320..1180, height − 32 in 360..760.
    static QSize contentSizeFor(const QSize& screen);
    QSize sizeHint() const override;

    StationWaveformView* view() const { return m_view; }

Q_SIGNALS:
    void closeRequested();

private:
    StationWaveformView* m_view;
};

}  // namespace varnek
