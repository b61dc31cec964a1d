#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace varnek {

enum class RendererRequest { Default = 1, Fallback = 2 };
enum class GpuPreference { NoPreference = 0, LowPower = 1, HighPerformance = 2 };

// What the host decides before the toolkit starts: the module's arguments and the two
// rendering choices. The main window keeps its own copy.
struct HostProject {
    QStringList arguments;
    RendererRequest rendererRequest = RendererRequest::Default;
    GpuPreference gpuPreference = GpuPreference::HighPerformance;

    // arguments: the command line without the program path, handed on unchanged.
    static HostProject fromCommandLine(QStringList arguments,
                                       const QProcessEnvironment& environment);
};

// The fallback renderer when the environment or the switches ask for it; the default one
// otherwise, never left open.
RendererRequest decideRendererRequest(const QStringList& arguments,
                                      const QProcessEnvironment& environment);

// VARNEK_GPU, else the --gpu switch; high performance unless the word names another choice.
GpuPreference decideGpuPreference(const QStringList& arguments,
                                  const QProcessEnvironment& environment);

// Passes the decisions to Qt's nearest settings; must run before the QApplication exists.
void applyRenderingDecisions(const HostProject& project);

}  // namespace varnek
