// Preloaded into the program by the descriptor-pressure run (fd_pressure.sh): from inside the
// process it takes every descriptor it can for a while, gives them back, and does so again, so
// that the program's own opens, connects and accepts fail with EMFILE as they do when the
// process runs out of descriptors, and then succeed again.
//
// The program never gets the last `reserve` descriptors under RLIMIT_NOFILE: a descriptor-making
// call that would return one of them is undone and fails with EMFILE. The sanitizers need two
// free descriptors for a pipe of their own when they check a pointer's type; without them they
// report a type error for any object. Holding those back keeps what they report about the
// program. Their pipe comes from pipe(), which is therefore left alone: the program's own
// libraries make theirs with pipe2().
//
//   VARNEK_FD_PRESSURE="reserve=2 start=PATH hold=4000 period=10000 rounds=8"  (milliseconds)
//
// The first hold waits until PATH exists: the run creates it once the program has started up.
// A thread started during a hold cannot make its event loop's wakeup descriptor and the process
// aborts, and how long start-up takes depends on the machine's load, so no fixed delay would do.
//
// Each hold is announced on standard error: "fd-pressure: holding N descriptors" and
// "fd-pressure: released N descriptors, refused M opens" (the program's calls that failed
// meanwhile).
//
// A library that cannot go on without a descriptor ends the process with a trap or an abort
// (GLib's event loop of a new thread, for one); the thread's name and stack are then written to
// standard error ("fd-pressure: ended by signal N in thread NAME"), with no descriptor needed,
// so the run's log says which thread it was.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The file whose appearance starts the first hold.
static char g_start_path[4096];
// Descriptors from this number on are kept back; -1: no pressure set up.
static int g_cap = -1;
// The program's calls that failed during the current hold.
static int g_refused;
static long g_hold_ms = 4000, g_period_ms = 10000, g_rounds = 8;

static int real_close(int fd) {
    static int (*close_fn)(int);
    if (!close_fn) {
        close_fn = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    return close_fn(fd);
}

// A new descriptor the program may have, or -1 with EMFILE when it is one of the reserve.
static int kept(int fd) {
    if (fd >= 0 && g_cap >= 0 && fd >= g_cap) {
        real_close(fd);
        __atomic_add_fetch(&g_refused, 1, __ATOMIC_RELAXED);
        errno = EMFILE;
        return -1;
    }
    if (fd < 0 && errno == EMFILE) {
        __atomic_add_fetch(&g_refused, 1, __ATOMIC_RELAXED);
    }
    return fd;
}

static int kept_pair(int result, int fds[2]) {
    if (result == 0 && g_cap >= 0 && (fds[0] >= g_cap || fds[1] >= g_cap)) {
        real_close(fds[0]);
        real_close(fds[1]);
        __atomic_add_fetch(&g_refused, 1, __ATOMIC_RELAXED);
        errno = EMFILE;
        return -1;
    }
    return result;
}

// The next definition of this function: the C library's, or a sanitizer's wrapper of it.
#define REAL(name)                                            \
    static __typeof__(name)* real_fn;                         \
    if (!real_fn) {                                           \
        real_fn = (__typeof__(name)*)dlsym(RTLD_NEXT, #name); \
    }

// open and openat take a mode only when they create a file.
#define MODE_ARG(flags)                    \
    mode_t mode = 0;                       \
    if ((flags) & (O_CREAT | O_TMPFILE)) { \
        va_list args;                      \
        va_start(args, flags);             \
        mode = (mode_t)va_arg(args, int);  \
        va_end(args);                      \
    }

int open(const char* path, int flags, ...) {
    MODE_ARG(flags)
    REAL(open)
    return kept(real_fn(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    MODE_ARG(flags)
    REAL(open64)
    return kept(real_fn(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
    MODE_ARG(flags)
    REAL(openat)
    return kept(real_fn(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
    MODE_ARG(flags)
    REAL(openat64)
    return kept(real_fn(dir, path, flags, mode));
}

int socket(int domain, int type, int protocol) {
    REAL(socket)
    return kept(real_fn(domain, type, protocol));
}

int socketpair(int domain, int type, int protocol, int fds[2]) {
    REAL(socketpair)
    return kept_pair(real_fn(domain, type, protocol, fds), fds);
}

int accept(int fd, struct sockaddr* address, socklen_t* length) {
    REAL(accept)
    return kept(real_fn(fd, address, length));
}

int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags) {
    REAL(accept4)
    return kept(real_fn(fd, address, length, flags));
}

int pipe2(int fds[2], int flags) {
    REAL(pipe2)
    return kept_pair(real_fn(fds, flags), fds);
}

int eventfd(unsigned int initial, int flags) {
    REAL(eventfd)
    return kept(real_fn(initial, flags));
}

int epoll_create1(int flags) {
    REAL(epoll_create1)
    return kept(real_fn(flags));
}

int inotify_init1(int flags) {
    REAL(inotify_init1)
    return kept(real_fn(flags));
}

int dup(int fd) {
    REAL(dup)
    return kept(real_fn(fd));
}

static void sleep_ms(long ms) {
    struct timespec span = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

// Takes every descriptor below the cap, holds them, gives them back; round after round.
static void* press(void* unused) {
    (void)unused;
    REAL(open)
    int* held = calloc((size_t)g_cap, sizeof *held);
    // stat() makes no descriptor, so waiting for the start takes none of the program's.
    for (struct stat info; stat(g_start_path, &info) != 0;) {
        sleep_ms(50);
    }
    for (long round = 0; round < g_rounds; ++round) {
        int count = 0;
        for (int fd; (fd = real_fn("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            if (fd >= g_cap) {
                real_close(fd);
                break;
            }
            held[count++] = fd;
        }
        __atomic_store_n(&g_refused, 0, __ATOMIC_RELAXED);
        fprintf(stderr, "fd-pressure: holding %d descriptors\n", count);
        sleep_ms(g_hold_ms);
        for (int i = 0; i < count; ++i) {
            real_close(held[i]);
        }
        fprintf(stderr, "fd-pressure: released %d descriptors, refused %d opens\n", count,
                __atomic_load_n(&g_refused, __ATOMIC_RELAXED));
        sleep_ms(g_period_ms - g_hold_ms);
    }
    free(held);
    return NULL;
}

static void write_text(const char* text) {
    for (size_t left = strlen(text); left > 0;) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= (size_t)written;
    }
}

// Says which thread ended the process and how it got there, then ends it as the signal would
// (the handler is reset on entry, so the signal raised again ends the process once it returns).
static void report_end(int signal_number) {
    char name[17] = {0};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    char line[96];
    snprintf(line, sizeof line, "fd-pressure: ended by signal %d in thread %s\n", signal_number,
             name);
    write_text(line);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    raise(signal_number);
}

static void watch_fatal_signals(void) {
    // The first backtrace loads the unwinder, which takes a descriptor: done now, not in a hold.
    void* frames[4];
    backtrace(frames, 4);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = report_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTRAP, &action, NULL);
    sigaction(SIGABRT, &action, NULL);
}

// The value after "name=" where that word begins the text or follows a space (a path given to
// start= may contain any of the names).
static const char* value_of(const char* text, const char* name) {
    const size_t length = strlen(name);
    for (const char* at = strstr(text, name); at; at = strstr(at + 1, name)) {
        if ((at == text || at[-1] == ' ') && at[length] == '=') {
            return at + length + 1;
        }
    }
    return NULL;
}

static long setting(const char* text, const char* name, long fallback) {
    const char* value = value_of(text, name);
    return value ? strtol(value, NULL, 10) : fallback;
}

__attribute__((constructor)) static void start(void) {
    const char* text = getenv("VARNEK_FD_PRESSURE");
    struct rlimit limit;
    if (!text || getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    const char* start_at = value_of(text, "start");
    if (!start_at) {
        return;
    }
    const size_t start_length = strcspn(start_at, " ");
    if (start_length == 0 || start_length >= sizeof g_start_path) {
        return;
    }
    memcpy(g_start_path, start_at, start_length);
    g_hold_ms = setting(text, "hold", g_hold_ms);
    g_period_ms = setting(text, "period", g_period_ms);
    g_rounds = setting(text, "rounds", g_rounds);
    g_cap = (int)limit.rlim_cur - (int)setting(text, "reserve", 2);
    watch_fatal_signals();
    pthread_t thread;
    if (pthread_create(&thread, NULL, press, NULL) == 0) {
        pthread_detach(thread);
    }
}
