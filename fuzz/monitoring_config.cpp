// The crash-report configuration file of the data folder (sentry.json), which anyone with the
// folder can edit. Any bytes read as a configuration, never as an error; what reads writes back
// to a file that reads the same.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "monitoring/monitoring_config.h"

namespace {

using namespace varnek;
using fuzz::promise;

QByteArray written(const MonitoringConfig& config) {
    nlohmann::json file = {{"dsn", config.dsn.toStdString()},
                           {"enabled", config.enabled},
                           {"tracesSampleRate", config.tracesSampleRate},
                           {"includeDeviceId", config.includeDeviceId},
                           {"environment", nullptr}};
    if (config.environment) {
        file["environment"] = config.environment->toStdString();
    }
    return QByteArray::fromStdString(file.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MonitoringConfig config = MonitoringConfig::fromText(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    promise(config.tracesSampleRate >= 0.0 && config.tracesSampleRate <= 1.0,
            "the share of traces sent is a share");
    promise(config.dsn == config.dsn.trimmed(), "the endpoint is trimmed");
    promise(MonitoringConfig::fromText(written(config)) == config,
            "a configuration written back reads the same");
    return 0;
}
