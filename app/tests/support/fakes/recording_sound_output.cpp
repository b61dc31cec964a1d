/*
 * Turns the recorded starts into bare file names; refused starts are listed along with those that
 * played.
 */
#include "support/fakes/recording_sound_output.h"

#include <QFileInfo>

namespace varnek::testing {

QStringList RecordingSoundOutput::startedNames() const {
    QStringList names;
    for (const Start& start : starts) {
        names.append(QFileInfo(start.path).fileName());
    }
    return names;
}

}  // namespace varnek::testing
