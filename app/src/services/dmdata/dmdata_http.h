#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include "net/http_client.h"

namespace varnek {

class Clock;

// One whole answer of a DMDATA host.
struct DmdataAnswer {
    int status = 0;
    QByteArray body;
};

namespace dmdata_http {

// Larger answers are cut off with an error: no DMDATA call answers anything near it.
constexpr qsizetype kMaxBodyBytes = qsizetype(8) << 20;

// Sends the request and reads its whole body. Fails with HttpTimeoutError when
// the answer has not fully come within limitMs of the clock (the request is
// aborted then), and with the client's errors.
QCoro::Task<DmdataAnswer> exchange(HttpClient& client, Clock& clock, PreparedRequest request,
                                   qint64 limitMs);

// application/x-www-form-urlencoded, fields in the given order.
QByteArray formBody(const QList<QPair<QString, QString>>& fields);

}  // namespace dmdata_http
}  // namespace varnek
