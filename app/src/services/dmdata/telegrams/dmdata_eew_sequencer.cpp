/*
 * Filters out repeated and late warnings with two records kept by event id.
 */
#include "services/dmdata/telegrams/dmdata_eew_sequencer.h"

namespace varnek {

bool DmdataEewSequencer::shouldAccept(const EarthquakeEvent& event) {
    if (m_cancelledIds.contains(event.id)) {
        return false;
    }
    if (event.cancelled) {
        m_cancelledIds.insert(event.id);
        return true;
    }
    const auto last = m_lastSerialById.constFind(event.id);
    // After report 5, another 5 or a late 4 is refused, while 7 passes although 6 never came.
    if (last != m_lastSerialById.cend() && *last >= event.reportNum) {
        return false;
    }
    m_lastSerialById.insert(event.id, event.reportNum);
    return true;
}

}  // namespace varnek
