/*
 * Builds a changed status from a copy of the current one: a field is overwritten only where its
 * optional is set, so the original stays untouched.
 */
#include "services/obs/obs_status.h"

namespace varnek {

ObsStatus ObsStatus::copyWith(const Changes& changes) const {
    ObsStatus copy = *this;
    if (changes.detail) {
        copy.detail = *changes.detail;
    }
    if (changes.lastOutput) {
        copy.lastOutput = *changes.lastOutput;
    }
    if (changes.note) {
        copy.note = *changes.note;
    }
    if (changes.phase) {
        copy.phase = *changes.phase;
    }
    if (changes.replaySeconds) {
        copy.replaySeconds = *changes.replaySeconds;
    }
    return copy;
}

}  // namespace varnek
