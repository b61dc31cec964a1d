#include "support/crash_backtrace.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEK_ADDRESS_SANITIZER
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define VARNEK_ADDRESS_SANITIZER
#endif

namespace varnek::testing {
namespace {

// Everything the handler needs is made beforehand: between a crash and the backtrace only
// calls that are safe in a signal handler run (write, fork, execvp, waitpid, raise).
char g_pid[32];
char g_banner[96];
const char* g_gdb[] = {"gdb",  "--batch", "--nx",         "-q",  "-p",
                       g_pid,  "-ex",     "info threads", "-ex", "thread apply all bt",
                       nullptr};

void printBacktrace(int signal) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_banner, strlen(g_banner));
    const pid_t debugger = fork();
    if (debugger == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(g_gdb[0], const_cast<char* const*>(g_gdb));
        _exit(127);
    }
    if (debugger > 0) {
        waitpid(debugger, nullptr, 0);
    }
    // The handler was reset on entry: the signal now ends the program as it would have, with
    // its core where the system keeps cores.
    raise(signal);
}

}  // namespace

void printBacktraceOnCrash() {
    std::snprintf(g_pid, sizeof g_pid, "%d", int(getpid()));
    std::snprintf(g_banner, sizeof g_banner,
                  "\n*** test program %d died by a signal; its threads as gdb sees them:\n",
                  int(getpid()));
    // The debugger is a child of this program: allowed to attach wherever ptrace is limited.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    struct sigaction action {};
    action.sa_handler = printBacktrace;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    // Under the sanitizers their own reports name the faulting access better: only an abort,
    // which they leave alone, is taken here.
#ifdef VARNEK_ADDRESS_SANITIZER
    const int signals[] = {SIGABRT};
#else
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
    for (const int signal : signals) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace varnek::testing
