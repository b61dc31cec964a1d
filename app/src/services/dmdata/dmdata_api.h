#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "services/dmdata/dmdata_capabilities.h"
#include "services/dmdata/dmdata_contract.h"

namespace varnek {

// The answer of a socket start: where to open the realtime channel.
struct DmdataSocketTicket {
    qint64 id = 0;  // the server-side socket id
    QString url{};  // the WebSocket address; empty when the answer named none
};

// The DMDATA REST calls the app makes. DmdataRestClient makes them over HTTPS;
// builds and tests without a DMDATA host put their own answers behind it.
class DmdataApi {
public:
    virtual ~DmdataApi() = default;

    // The account's contracts in the order listed. Fails with DmdataException
    // for an error answer and with the transport's errors.
    virtual QCoro::Task<QList<DmdataContract>> fetchContracts() = 0;
    // Starts a server-side socket for the contracted kinds; refused with
    // DmdataException before any request when nothing is contracted.
    virtual QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities capabilities) = 0;
    // Closes a server-side socket; never fails.
    virtual QCoro::Task<void> closeSocket(qint64 socketId) = 0;
};

}  // namespace varnek
