#pragma once

#include <optional>

#include "products/cenc_event.h"
#include "ui/widgets/pressable.h"

namespace varnek {

class EpicenterRegions;

// One catalogue event on a card that is one tap target: the magnitude badge in the colours of
// its band, the place, the Beijing time and depth, and the pill that leads to its map.
class CencEventTile : public Pressable {
    Q_OBJECT
public:
    // How strong the badge looks: 7.0 and above alarm, 6.0 and above strong, below that
    // moderate; unknown without a magnitude.
    enum class Band { alarm, strong, moderate, unknown };

    CencEventTile(const CencEvent& event, EpicenterRegions& regions, QWidget* parent = nullptr);

    static Band bandOf(std::optional<double> magnitude);
    Band band() const { return m_band; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Band m_band;
};

}  // namespace varnek
