#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

#include "services/station_waveform/station_waveform_service.h"
#include "ui/cards/card_parts.h"
#include "ui/station_waveform/station_waveform_painter.h"

class QLabel;

namespace varnek {

// The canvas that StationWaveformPainter draws, repainted only when a new painter differs.
class StationWaveformCanvas : public QWidget {
    Q_OBJECT
public:
    explicit StationWaveformCanvas(QWidget* parent = nullptr);

    void setPainter(StationWaveformPainter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<StationWaveformPainter> m_painter;
};

// The card of the synthetic oscillation: a title, a line on how the trace is made, and the
// canvas below them; while no second has arrived, a collecting note over the canvas.
class StationWaveformChart : public card_parts::CardFrame {
    Q_OBJECT
public:
    explicit StationWaveformChart(QWidget* parent = nullptr);

    // The texts and colours of the view's language and theme, and the history to draw.
    void refresh(QList<SynthSecond> history);
    // Room kept free above the title, for a header floating over the card.
    void setTopInset(int inset);

    StationWaveformCanvas* canvas() const { return m_canvas; }

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    StationWaveformCanvas* m_canvas;
    QLabel* m_collecting;
};

}  // namespace varnek
