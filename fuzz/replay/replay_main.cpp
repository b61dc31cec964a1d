// Runs a fuzz target over given inputs once each, in place of libFuzzer: the
// test build replays every committed corpus this way, so an input that once
// crashed a reader fails the tests if it crashes it again.
//
//   fuzz_replay_<target> <file or folder>...
//
// Folders are read recursively; their files run in the order of their paths.
// Each input's path is printed before it runs, so a sanitizer's report or a
// broken promise that ends the program follows the name of its input.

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
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target, as under libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// libFuzzer allows an input 1 s on a core of its own. Here inputs run under
// GCC's slower sanitizers, beside the other tests, on CI machines of two
// cores: 10 s still ends a reader that never returns, without failing one
// that a busy machine slowed down. Inputs that are merely slow are for
// `make fuzz` to find.
constexpr unsigned kSecondsPerInput = 10;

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
    say(" ran out of time\n");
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

// An exception that leaves the target ends the program, as it would under libFuzzer.
void run(const Input& input) {
    std::fprintf(stderr, "replay: %s\n", input.name.c_str());
    currentInput = input.name.c_str();
    alarm(kSecondsPerInput);
    LLVMFuzzerTestOneInput(input.bytes.get(), input.size);
    alarm(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::vector<fs::path> found = inputsOf(argv[i]);
            files.insert(files.end(), found.begin(), found.end());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "replay: %s\n", error.what());
        return 2;
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no input in the folders given\n");
        return 2;
    }
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::signal(SIGALRM, onTimeOut);
    // libFuzzer always tries the empty input first.
    run(Input{"the empty input", std::make_unique<uint8_t[]>(0), 0});
    for (const fs::path& file : files) {
        Input input;
        try {
            input = read(file);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "replay: %s\n", error.what());
            return 2;
        }
        run(input);
    }
    std::fprintf(stderr, "replay: %zu inputs, none failed\n", files.size());
    return 0;
}
