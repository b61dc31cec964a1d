#pragma once

#include <QDateTime>

#include "products/jma/jma_shindo_query.h"

namespace varnek {

// The database page's ready-made searches, in the order it offers them.
enum class JmaShindoPreset {
    week,
    monthShindo3,
    yearShindo5,
    rankByIntensity,
    rankByMagnitude,
    shindo7,
    shindo6weak,
    m7,
    yearlyCount,
};

// The preset's search up to 23:59 local time of the end's day.
JmaShindoQuery jmaShindoPresetQuery(JmaShindoPreset preset, const QDateTime& end);

}  // namespace varnek
