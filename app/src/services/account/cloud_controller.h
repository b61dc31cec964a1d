#pragma once

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>
#include <nlohmann/json_fwd.hpp>

#include "endpoints/service_endpoints.h"
#include "reactive/notifier.h"
#include "services/cloud/cloud_policy.h"

namespace varnek {

class CloudApi;
template <typename T>
class Deferred;

// Keeps the client policy in force. It starts from the copy cached in the data
// folder, asks the makers' service for the current one when asked, remembers a
// refusal of this device across restarts, and reports the device's first
// launch once. Nothing here throws to its callers: the outcome is the state.
class CloudController : public Notifier<CloudState> {
    Q_OBJECT
public:
    static constexpr auto kPolicyFile = "cloud-policy.json";
    static constexpr auto kRestrictionFile = "cloud-restriction.txt";
    static constexpr auto kDeviceReportedFile = "cloud-device-reported.txt";
    static constexpr qsizetype kMaxOsVersionLength = 240;

    // dataFolder: where the three files live (the writable data folder).
    // endpoints: the hosts an offered update may be downloaded from.
    CloudController(CloudApi& api, QString dataFolder, ServiceEndpoints endpoints,
                    QObject* parent = nullptr);
    ~CloudController() override;

    // Publishes the cached policy and the restriction marker, then refreshes.
    // Does nothing once a request has completed.
    QCoro::Task<void> initialize();
    // Asks the service now. Callers that come while a request is in flight
    // share it: at most one policy request is on the wire.
    QCoro::Task<void> refresh();

    // A policy request is on the wire.
    bool refreshing() const { return m_inFlight != nullptr; }
    // A first-launch report is under way (it starts with a good answer).
    bool reportingDevice() const { return m_reporting; }

    // The device's operating system and processor as the first-launch report
    // names them: the version text cut to 240 characters, "x64" or "arm64".
    static QString osVersionText();
    static QString architectureText();

private:
    QCoro::Task<void> runFetch(std::shared_ptr<Deferred<void>> done);
    QCoro::Task<void> fetch();
    void accept(const nlohmann::json& answer, CloudPolicy policy);
    void refuse(bool blocked, bool insecure);
    QCoro::Task<void> reportDevice();
    QString file(const char* name) const;

    CloudApi& m_api;
    QString m_dataFolder;
    ServiceEndpoints m_endpoints;
    std::shared_ptr<Deferred<void>> m_inFlight;
    bool m_reporting = false;
    bool m_reported = false;
};

}  // namespace varnek
