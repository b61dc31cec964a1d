#include "reactive/provider_scope.h"

namespace varnek {

// Notifiers go in the reverse order of their making, so one made from another
// never outlives what it listens to.
ProviderScope::~ProviderScope() {
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        m_notifiers.erase(*it);
    }
}

}  // namespace varnek
