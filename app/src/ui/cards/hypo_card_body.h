#pragma once

#include <QString>
#include <QWidget>

#include "services/hypo/hypo_estimate.h"
#include "texts/localized_text.h"

class QLabel;

namespace varnek {

struct AppTheme;

class ElidedLabel;

namespace card_parts {
class CardFrame;
class Pill;
class Swatch;
}  // namespace card_parts

// What the hypocentre card shows of one estimate: where and how deep, the
// magnitude, how many stations, how good the solution is, the solver's
// diagnostics and how far the fronts had come at the solve.
class HypoCardBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 252;
    static constexpr QRgb kDotColor = 0xF44336;
    // The depth spread from which the depth is shown with its error.
    static constexpr double kUncertainDepthSpreadKm = 40.0;

    explicit HypoCardBody(QWidget* parent = nullptr);

    // position is 1-based; a rotation of one shows no counter.
    void setEstimate(const HypoEstimate& estimate, qsizetype position, qsizetype count,
                     TextLanguage language, const AppTheme& theme);
    const QString& estimateId() const { return m_estimateId; }

    // Whole hours of a zone offset, toward zero, signed: "+8", "+0", "-5".
    static QString offsetLabel(int offsetSeconds);

private:
    QString m_estimateId;
    card_parts::CardFrame* m_frame;
    QWidget* m_dot;
    QLabel* m_title;
    QLabel* m_report;
    QLabel* m_counter;
    card_parts::Pill* m_quality;
    QLabel* m_time;
    QLabel* m_depth;
    ElidedLabel* m_magnitude;
    QLabel* m_stations;
    QLabel* m_position;
    ElidedLabel* m_eventId;
    card_parts::Swatch* m_divider;
    QLabel* m_scores;
    QLabel* m_diagnostics;
    QLabel* m_inliers;
    QLabel* m_quiet;
    QWidget* m_pDash;
    QLabel* m_pFront;
    QWidget* m_sDash;
    QLabel* m_sFront;
};

}  // namespace varnek
