/*
 * Writes the warning for a listener that threw, naming its receiver so the failing object can be
 * found.
 */
#include "reactive/notifier.h"

#include <QtDebug>

namespace varnek {

void NotifierBase::reportListenerFailure(const QObject* receiver, const char* failure) {
    qWarning().noquote() << "[reactive] a listener of" << receiver->metaObject()->className()
                         << receiver->objectName() << "failed:" << failure;
}

}  // namespace varnek
