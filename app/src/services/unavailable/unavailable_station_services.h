#pragma once

#include "plugins/plugin_runtime.h"
#include "services/local_station/local_station_server.h"

namespace varnek {

// What the program runs with while the phone station and the plugins
// have no implementation of their own yet: each stays empty and says so where it has a place
// for an error, never pretending to run.

// Starting fails with kReason as its error; stopping clears it.
class UnavailableLocalStationServer final : public LocalStationServer {
public:
    static constexpr char kReason[] = "局域网服务启动失败：not available in this build";

    QCoro::Task<void> start() override;
    void stop() override;
    void dispose() override {}
    bool isRunning() const override { return false; }
    std::optional<QString> error() const override { return m_error; }
    int clients() const override { return 0; }
    LocalStationSnapshot snapshot() const override { return {}; }
    QString url() const override { return {}; }

private:
    std::optional<QString> m_error;
};

// Keeps the policy's switch; discovers no plugin.
class UnavailablePluginRuntime final : public PluginRuntime {
public:
    QCoro::Task<void> start() override;
    QCoro::Task<void> setCloudEnabled(bool enabled) override;
    bool cloudEnabled() const override { return m_cloudEnabled; }

private:
    bool m_cloudEnabled = true;
};

}  // namespace varnek
