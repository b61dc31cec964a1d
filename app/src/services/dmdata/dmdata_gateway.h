#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

#include "services/dmdata/auth/dmdata_auth.h"
#include "services/dmdata/dmdata_api.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/dmdata/dmdata_feed.h"
#include "services/dmdata/dmdata_status.h"

namespace varnek {

// The DMDATA client core. It reports each delivery and each change of state
// through the two callbacks it is made with.
class DmdataGateway {
public:
    using FeedCallback = std::function<void(const DmdataFeed&)>;
    using StatusCallback = std::function<void(const DmdataStatus&)>;
    using Factory = std::function<std::unique_ptr<DmdataGateway>(FeedCallback, StatusCallback)>;

    virtual ~DmdataGateway() = default;

    // Loads the stored credentials and publishes the status.
    virtual QCoro::Task<void> initialize() = 0;
    // Writes the switches into the arbiter, then connects when on and bound,
    // else drops the contracts and the socket.
    virtual QCoro::Task<void> configure(bool enabled, bool takeoverEarthquake, bool takeoverEew,
                                        bool takeoverTsunami) = 0;
    virtual DmdataStatus status() const = 0;
    // The latest tsunami report of each series: warnings first, then the newest issue time.
    virtual QList<TsunamiAlert> tsunamiAlerts() const = 0;
    // The stored JMA earthquake reports, newest first.
    virtual QList<JmaXmlReport> reports() const = 0;
    virtual DmdataArbiter& arbiter() = 0;
    virtual DmdataAuth& auth() = 0;
    virtual DmdataApi& api() = 0;
    virtual QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                            const QString& code) = 0;
    // An empty key is refused with "API Key 不能为空".
    virtual QCoro::Task<void> bindApiKey(const QString& apiKey) = 0;
    virtual QCoro::Task<void> unbind() = 0;
};

}  // namespace varnek
