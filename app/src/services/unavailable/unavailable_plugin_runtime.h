#pragma once

#include "plugins/plugin_runtime.h"

namespace varnek {

// What the program runs with while the plugins have no implementation of their own yet: it
// stays empty, never pretending to run.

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
