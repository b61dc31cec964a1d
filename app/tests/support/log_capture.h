#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace varnek::testing {

// Collects the warnings logged while it lives (one entry per line logged).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& warnings() const { return m_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous;
    QStringList m_warnings;
};

}  // namespace varnek::testing
