/*
 * Hands out rising numbers, so that starting a request outdates the tickets before it.
 */
#include "ui/detail/request_counter.h"

namespace varnek {

bool RequestTicket::current() const {
    // The owner is tested first, because the counter is gone once the owner is.
    return m_owner && m_counter->m_latest == m_number;
}

RequestTicket RequestCounter::start() {
    return RequestTicket(m_owner, this, ++m_latest);
}

}  // namespace varnek
