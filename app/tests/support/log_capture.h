#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace varnek::testing {

// Collects the warnings and the informational lines logged while it lives (one entry per
// line logged); other messages pass on to the previous handler.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& warnings() const { return m_warnings; }
    const QStringList& infos() const { return m_infos; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous;
    QStringList m_warnings;
    QStringList m_infos;
};

}  // namespace varnek::testing
