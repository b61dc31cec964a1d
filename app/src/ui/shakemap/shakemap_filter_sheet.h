#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "services/products/shakemap/shakemap_query.h"

class QLabel;
class QSlider;

namespace varnek {

class ChoiceChip;
class SegmentedControl;

// The filters of a search: the minimum magnitude on a slider from 2.5 to 8.0 in steps of 0.5,
// the least PAGER alert (any, or one of the four levels) and the order. Nothing typed: every
// value it can give is one of these. Apply answers the opened query with the three changed,
// its window and limit kept; Reset goes back to the opened query's magnitude, any alert and
// by time, and stays open.
class ShakemapFilterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinMagnitude = 2.5;
    static constexpr double kMagnitudeStep = 0.5;
    static constexpr int kMagnitudeSteps = 11;

    explicit ShakemapFilterSheet(ShakemapQuery opened, QWidget* parent = nullptr);

    double magnitude() const { return m_mag; }
    std::optional<ShakemapAlert> alert() const { return m_alert; }
    bool byMagnitude() const { return m_byMag; }

Q_SIGNALS:
    void applied(const ShakemapQuery& query);

private:
    void present(double magnitude, std::optional<ShakemapAlert> alert, bool byMagnitude);

    ShakemapQuery m_opened;
    double m_mag;
    std::optional<ShakemapAlert> m_alert;
    bool m_byMag;

    QLabel* m_magText;
    QSlider* m_slider;
    QList<ChoiceChip*> m_alertChips;  // "Any", then the levels in order
    SegmentedControl* m_order;
};

}  // namespace varnek
