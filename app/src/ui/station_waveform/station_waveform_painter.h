#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include "services/station_waveform/station_waveform_service.h"

class QPainter;
class QPointF;
class QRectF;

namespace varnek {

// Draws the synthetic trace of a station: 4 logical pixels a second with the newest second at
// the right edge, scaled to the largest value shown (at least 0.5 gal), over a zero line, two
// guide lines and a tick every 30 s labelled on the UTC clock. A canvas lower than 44 pixels
// has no margins and no labels.
class StationWaveformPainter {
public:
    static constexpr double kSecondWidth = 4.0;
    static constexpr double kMargin = 16.0;
    static constexpr double kMarginFromHeight = 44.0;
    static constexpr double kMinFullScale = 0.5;
    static constexpr qint64 kTickEverySeconds = 30;

    StationWaveformPainter(QList<SynthSecond> history, QColor waveColor, QColor gridColor,
                           QColor textColor);

    void paint(QPainter& painter, QSizeF size) const;
    // False only for the same history list in the same colours.
    bool shouldRepaint(const StationWaveformPainter& previous) const;

    // "±" and the full scale to three significant digits with " gal": "±0.500 gal".
    static QString fullScaleLabel(double fullScale);

private:
    // Answers the full scale.
    double paintWave(QPainter& painter, double width, const QRectF& plot) const;
    void paintTimeTicks(QPainter& painter, double width, const QRectF& plot, bool labels) const;
    void drawText(QPainter& painter, const QString& text, const QPointF& at, double width,
                  bool alignRight) const;

    QList<SynthSecond> m_history;
    QColor m_waveColor;
    QColor m_gridColor;
    QColor m_textColor;
};

}  // namespace varnek
