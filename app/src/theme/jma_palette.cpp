/*
 * Looks tones up in constant tables by class code, measured value or integer level; callers
 * receive pointers or references into those tables and own nothing.
 */
#include "theme/jma_palette.h"

#include <algorithm>

namespace varnek::jma_palette {

const JmaColorTone* jmaToneForCode(QStringView code) {
    return kJmaToneByCode.find(code == u"0" ? QStringView(u"1-") : code);
}

const JmaColorTone& jmaToneForValue(double intensity) {
    // Exclusive upper bounds of the first nine tones.
    constexpr std::array<double, 9> kUpperBounds{0.5, 1.5, 2.5, 3.5, 4.5, 5.0, 5.5, 6.0, 6.5};
    for (std::size_t i = 0; i < kUpperBounds.size(); ++i) {
        // At exactly 4.5 the test against 4.5 fails and the one against 5.0 succeeds, giving "5-".
        if (intensity < kUpperBounds[i]) {
            return kJmaTones[i];
        }
    }
    return kJmaTones.back();
}

const JmaColorTone& jmaToneForApproximateLevel(qint64 level) {
    return kJmaTones[static_cast<std::size_t>(std::clamp<qint64>(level, 0, 9))];
}

}  // namespace varnek::jma_palette
