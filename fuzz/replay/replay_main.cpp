// Runs fuzz targets over given inputs once each, in place of libFuzzer: the
// test build replays every committed corpus this way, so an input that once
// crashed a reader fails the tests if it crashes it again.
//
//   fuzz_replay <target> <file or folder>... [<target> <file or folder>...]...
//
// Folders are read recursively; their files run in the order of their paths.
// Each input is named with its target before it runs, so a sanitizer's report
// or a broken promise that ends the program follows the name of its input.
// Several targets share one process: starting one costs more than replaying
// most corpora.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/time.h>
#include <unistd.h>

// Each target's entry point, renamed from libFuzzer's by the build.
#define VARNEK_FUZZ_TARGET(name) \
    extern "C" int varnek_fuzz_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef VARNEK_FUZZ_TARGET

namespace {

using TestOneInput = int (*)(const uint8_t* data, size_t size);

struct Target {
    std::string_view name;
    TestOneInput testOneInput;
};

constexpr Target kTargets[] = {
#define VARNEK_FUZZ_TARGET(name) {#name, &varnek_fuzz_##name},
#include "fuzz_targets.inc"
#undef VARNEK_FUZZ_TARGET
};

const Target* targetNamed(std::string_view name) {
    for (const Target& target : kTargets) {
        if (target.name == name) {
            return &target;
        }
    }
    return nullptr;
}

namespace fs = std::filesystem;

// libFuzzer allows an input 1 s on a core of its own. Here inputs run under
// the test build's sanitizers, beside the other tests, on machines of two
// cores that may be oversubscribed many times over, where wall time says
// little: what an input is allowed is the process's processor time. 30 s still
// ends a reader that never returns (it spins), and is far above the slowest
// committed input (a gzip body that inflates to one byte over the 64 MiB cap
// before it is refused, some 2 s). Inputs that are merely slow are for
// `make fuzz` to find.
constexpr time_t kCpuSecondsPerInput = 30;

// The input running now, for the time-out's message.
const char* currentInput = "";

void say(const char* text) {
    // Nothing to do when stderr is gone; the exit status still tells.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

// Runs in the signal handler: only async-signal-safe calls.
void onTimeOut(int) {
    say("replay: ");
    say(currentInput);
    say(" ran out of processor time\n");
    _exit(EXIT_FAILURE);
}

std::vector<fs::path> inputsOf(const fs::path& fileOrFolder) {
    if (fs::is_regular_file(fileOrFolder)) {
        return {fileOrFolder};
    }
    if (!fs::is_directory(fileOrFolder)) {
        throw std::runtime_error("no file or folder " + fileOrFolder.string());
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fileOrFolder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// An input lives in a block of exactly its size, as libFuzzer hands it over,
// so that reading past its end is an overflow AddressSanitizer reports.
struct Input {
    std::string name;
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

Input read(const fs::path& file) {
    Input input{file.string(), nullptr, fs::file_size(file)};
    input.bytes = std::make_unique<uint8_t[]>(input.size);
    std::ifstream stream(file, std::ios::binary);
    if (!stream.read(reinterpret_cast<char*>(input.bytes.get()), std::streamsize(input.size))) {
        throw std::runtime_error("cannot read " + input.name);
    }
    return input;
}

// A target and the inputs given after its name.
struct Replay {
    const Target* target = nullptr;
    std::vector<fs::path> files;
};

// Arguments group behind the target named before them; an argument that names
// a target starts the next group.
std::vector<Replay> replaysOf(int argc, char** argv) {
    std::vector<Replay> replays;
    for (int i = 1; i < argc; ++i) {
        if (const Target* target = targetNamed(argv[i])) {
            replays.push_back(Replay{target, {}});
            continue;
        }
        if (replays.empty()) {
            throw std::runtime_error(std::string("no fuzz target ") + argv[i]);
        }
        const std::vector<fs::path> found = inputsOf(argv[i]);
        replays.back().files.insert(replays.back().files.end(), found.begin(), found.end());
    }
    for (const Replay& replay : replays) {
        if (replay.files.empty()) {
            throw std::runtime_error("no input for " + std::string(replay.target->name));
        }
    }
    return replays;
}

// An exception that leaves the target ends the program, as it would under libFuzzer.
void run(const Target& target, const Input& input) {
    const std::string name = std::string(target.name) + ": " + input.name;
    std::fprintf(stderr, "replay: %s\n", name.c_str());
    currentInput = name.c_str();
    // The process's processor time from now on, of every thread.
    const itimerval limit{.it_interval = {},
                          .it_value = {.tv_sec = kCpuSecondsPerInput, .tv_usec = 0}};
    setitimer(ITIMER_PROF, &limit, nullptr);
    target.testOneInput(input.bytes.get(), input.size);
    const itimerval stopped{};
    setitimer(ITIMER_PROF, &stopped, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <target> <file or folder>... [<target> <file or folder>...]...\n",
                     argv[0]);
        return 2;
    }
    std::vector<Replay> replays;
    try {
        replays = replaysOf(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "replay: %s\n", error.what());
        return 2;
    }
    std::signal(SIGPROF, onTimeOut);
    size_t inputs = 0;
    for (const Replay& replay : replays) {
        // libFuzzer always tries the empty input first.
        run(*replay.target, Input{"the empty input", std::make_unique<uint8_t[]>(0), 0});
        for (const fs::path& file : replay.files) {
            Input input;
            try {
                input = read(file);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "replay: %s\n", error.what());
                return 2;
            }
            run(*replay.target, input);
        }
        inputs += replay.files.size();
    }
    std::fprintf(stderr, "replay: %zu inputs of %zu targets, none failed\n", inputs,
                 replays.size());
    return 0;
}
