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

// Adds each time the runtime announces new data (its data events) to announced, while it lives.
// The deliveries it applied are its plugin's fetch count.
inline void countDataEvents(PluginRuntime& runtime, int& announced) {
    QObject::connect(&runtime, &PluginRuntime::changes, &runtime,
                     [&announced](const PluginRuntimeEvent& event) {
                         announced += event.kind == PluginRuntimeEventKind::data;
                     });
}

}  // namespace varnek::bench
