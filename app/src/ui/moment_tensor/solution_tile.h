#pragma once

#include "products/moment_tensor_solution.h"
#include "ui/widgets/pressable.h"

namespace varnek {

class EpicenterRegions;

// One solution of the list on a flat card that is one tap target: the small ball, the
// magnitude and region, the origin time and the mechanism, catalogue and preferred chips.
class SolutionTile : public Pressable {
    Q_OBJECT
public:
    static constexpr int kBallSize = 54;
    // The ball with its margins; the three text lines fit in it.
    static constexpr int kHeight = 76;

    SolutionTile(const MomentTensorSolution& solution, EpicenterRegions& regions,
                 QWidget* parent = nullptr);

    // "M" and the moment magnitude, else the catalogue magnitude, with one decimal.
    static QString magnitudeText(const MomentTensorSolution& solution);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
