#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

#include "platform/crash/crash_reporter.h"

namespace varnek {

// Where and how the crash-reporting service takes envelopes, read from a DSN
// of the form scheme://publickey@host[:port]/project.
struct CrashEndpoint {
    QString dsn;
    // scheme://host[:port]/api/<project>/envelope/
    QUrl url;
    // The value of the X-Sentry-Auth header.
    QByteArray auth;

    static std::optional<CrashEndpoint> fromDsn(const QString& dsn);
};

struct CrashBreadcrumb {
    qint64 timestampMs = 0;
    QString category;
    // "debug", "info", "warning", "error" or "fatal".
    QString level;
    QString message;
};

// What every event of the process carries besides its own content.
struct CrashScope {
    QString release;
    QString environment;
    std::map<QString, QString> tags;
    std::vector<CrashBreadcrumb> breadcrumbs;
};

namespace crash_envelope {

// The service's level word for a toolkit message type.
QString levelOf(QtMsgType type);

// One event as an envelope: a header line naming the event and DSN, an item
// header with the payload's length, and the event JSON.
QByteArray build(const CrashEvent& event, const CrashScope& scope, const QString& eventId,
                 qint64 timestampMs, const QString& dsn);

}  // namespace crash_envelope

}  // namespace varnek
