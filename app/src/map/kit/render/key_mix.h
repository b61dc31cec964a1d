#pragma once

#include <QtGlobal>

namespace varnek {

// Folds value into key with a 64-bit mix, so two different lists of values do not meet by chance.
inline quint64 mixKey(quint64 key, quint64 value) {
    key = (key ^ value) * 0x9E3779B97F4A7C15ull;
    return key ^ (key >> 29);
}

}  // namespace varnek
