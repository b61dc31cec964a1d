/*
 * Reads Qt's flag afresh at each call on Windows; elsewhere the answer is fixed.
 */
#include "platform/animation_preference.h"

#include <QApplication>

namespace varnek::animation_preference {

bool platformDisablesAnimations() {
#ifdef Q_OS_WIN
    return !QApplication::isEffectEnabled(Qt::UI_General);
#else
    return false;
#endif
}

}  // namespace varnek::animation_preference
