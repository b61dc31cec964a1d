/*
 * Routes Qt's log messages through a static handler while a capture lives: warnings stop in its
 * list, and messages of other types go on to the handler it replaced.
 */
#include "support/log_capture.h"

namespace varnek::testing {

namespace {
LogCapture* gActive = nullptr;
}  // namespace

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) {
    gActive = this;
}

LogCapture::~LogCapture() {
    // Restores the earlier handler before gActive is cleared.
    qInstallMessageHandler(m_previous);
    gActive = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && gActive != nullptr) {
        gActive->m_warnings.append(message);
        return;
    }
    if (gActive != nullptr && gActive->m_previous != nullptr) {
        gActive->m_previous(type, context, message);
    }
}

}  // namespace varnek::testing
