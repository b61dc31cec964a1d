#pragma once

#include <QWidget>

#include "products/jma/jma_shindo_detail.h"

namespace varnek {

// An event's stations as a sheet: the title with the count, then per prefecture, from the
// strongest code down, the code's box and the names of its stations. Survey points and codes
// outside the scale are listed too, the latter in a box without fill.
class JmaShindoStationList : public QWidget {
    Q_OBJECT
public:
    // The sheet opens at this share of the window and is dragged between the other two.
    static constexpr double kInitialShare = 0.75;
    static constexpr double kMinShare = 0.4;
    static constexpr double kMaxShare = 0.95;

    explicit JmaShindoStationList(const JmaShindoDetail& detail, QWidget* parent = nullptr);
};

}  // namespace varnek
