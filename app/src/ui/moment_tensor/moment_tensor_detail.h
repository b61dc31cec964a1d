#pragma once

#include <QWidget>

#include <functional>

#include "products/moment_tensor_solution.h"

namespace varnek {

class Clock;
class EpicenterRegions;
class MomentTensorService;

// One moment-tensor solution in depth: a header band with the magnitude and region, the ball
// with its P and T axes, the source parameters, the nodal planes and axes, the decomposition
// and the catalogue's identifiers. It shows the values as the feed gave them and computes no
// seismology of its own; a missing value reads "—". The header's verified mark opens the
// catalogue's own ball for comparison.
class MomentTensorDetail : public QWidget {
    Q_OBJECT
public:
    MomentTensorDetail(MomentTensorSolution solution, MomentTensorService& service,
                       EpicenterRegions& regions, Clock& clock, std::function<void()> onBack,
                       QWidget* parent = nullptr);

    const MomentTensorSolution& solution() const { return m_solution; }

private:
    QWidget* headerBand(EpicenterRegions& regions);
    QWidget* ballCard();
    QWidget* sourceSection();
    QWidget* mechanismSection();
    QWidget* decompositionSection();
    void showOfficialImage();

    MomentTensorSolution m_solution;
    MomentTensorService& m_service;
    Clock& m_clock;
    std::function<void()> m_onBack;
};

}  // namespace varnek
