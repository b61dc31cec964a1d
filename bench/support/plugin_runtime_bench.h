#pragma once

#include <QCoreApplication>
#include <QObject>

#include "plugins/plugin_runtime.h"

namespace varnek::bench {

// The application the plugin runtime's benchmarks run in.
inline void pluginBenchApplication() {
    static int argc = 1;
    static char name[] = "bench_plugin_runtime";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Adds each delivery the runtime applies (its data events) to deliveries, while it lives.
inline void countDeliveries(PluginRuntime& runtime, int& deliveries) {
    QObject::connect(&runtime, &PluginRuntime::changes, &runtime,
                     [&deliveries](const PluginRuntimeEvent& event) {
                         deliveries += event.kind == PluginRuntimeEventKind::data;
                     });
}

}  // namespace varnek::bench
