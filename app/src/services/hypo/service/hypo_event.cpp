/*
 * Finds picks by a linear scan over a vector, which keeps arrival order without a separate index.
 */
#include "services/hypo/service/hypo_event.h"

#include <algorithm>

namespace varnek::hypo_service_detail {

const PoolPick* PickMap::find(const QString& key) const {
    const auto it = std::ranges::find(m_picks, key, &PoolPick::key);
    return it == m_picks.end() ? nullptr : &*it;
}

PoolPick* PickMap::find(const QString& key) {
    const auto it = std::ranges::find(m_picks, key, &PoolPick::key);
    return it == m_picks.end() ? nullptr : &*it;
}

void PickMap::put(const PoolPick& pick) {
    // Overwriting in place keeps the station's rank and its key unique. A pointer from find may
    // dangle after a new key is appended or one removed.
    if (PoolPick* held = find(pick.key)) {
        *held = pick;
    } else {
        m_picks.push_back(pick);
    }
}

void PickMap::remove(const QString& key) {
    std::erase_if(m_picks, [&key](const PoolPick& pick) { return pick.key == key; });
}

}  // namespace varnek::hypo_service_detail
