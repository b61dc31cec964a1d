// The sample plugin program of the plugin runtime's tests: prints plugin messages line by line
// (its own, or those of the file its second argument names) and answers each tick from its
// standard input with a patch. "serve" makes it the server of the HTTP and WebSocket samples;
// "count" writes numbered lines as fast as they go; the other switches make it misbehave the
// ways a downloaded program can.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "sample_server.h"

namespace {

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* const kSnapshot =
    R"({"type": "snapshot", "events": [{"id": "e1", "title": "M5 sample", "magnitude": 5.1,)"
    R"( "lat": 35.6, "lon": 139.7}], "stations": [{"id": "s1", "name": "Sample", "lat": 35,)"
    R"( "lon": 139}], "cards": [{"id": "c1", "title": "Card", "priority": 2}],)"
    R"( "metrics": [{"id": "m1", "label": "PGA", "value": 3, "unit": "gal"}],)"
    R"( "logs": [{"level": "info", "message": "sample ready"}]})";

// Lines of the prefix and a number from 0 on, count of them (or without end when negative),
// written in large blocks.
void writeNumbered(std::FILE* stream, const std::string& prefix, long long count) {
    std::string block;
    for (long long n = 0; count < 0 || n < count; ++n) {
        block += prefix + std::to_string(n) + '\n';
        if (block.size() >= 64 * 1024 || n + 1 == count) {
            std::fwrite(block.data(), 1, block.size(), stream);
            block.clear();
        }
    }
    std::fflush(stream);
}

[[noreturn]] void sleepForever() {
    for (;;) {
        pause();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A test that dies before it stops this program must not leave it behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string mode = argc > 1 ? argv[1] : "print";
    if (mode == "serve") {
        return serveSample(argc, argv);
    }

    if (mode == "grandchild") {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            sleepForever();  // outlives its parent unless its group is killed
        }
        std::ofstream("grandchild.pid") << grandchild << '\n';
    } else if (mode == "hang") {
        sleepForever();
    } else if (mode == "flood") {
        for (;;) {
            say(R"({"type": "patch", "metrics": [{"id": "m1", "value": 1}]})");
        }
    } else if (mode == "flood-errors") {
        // Numbered, so that a test can tell how many came; through a pipe of 1 MiB, so that a
        // reader that took all there is would take much at a time.
        fcntl(STDERR_FILENO, F_SETPIPE_SZ, 1024 * 1024);
        writeNumbered(stderr, "a warning nobody asked for ", -1);
        return 0;
    } else if (mode == "count") {
        // As many numbered lines as the third argument says, as fast as they can go.
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1024 * 1024);
        writeNumbered(stdout, "", argc > 2 ? std::stoll(argv[2]) : 0);
        return 3;
    } else if (mode == "long-line") {
        say(std::string(2 * 1024 * 1024, 'x'));
        sleepForever();
    } else if (mode == "bad-utf8") {
        say("\xff\xfe");
        sleepForever();
    } else if (mode == "exit") {
        return 3;
    } else if (mode == "crash") {
        say(kSnapshot);
        std::raise(SIGTERM);
    }

    if (argc > 2) {
        std::ifstream messages(argv[2]);
        for (std::string line; std::getline(messages, line);) {
            say(line);
        }
    } else {
        say(kSnapshot);
    }
    say("# a comment line");
    say("");
    std::fputs("a warning on standard error\n", stderr);
    std::fflush(stderr);
    if (mode == "ignore-input") {
        sleepForever();
    }
    std::string line;
    for (int tick = 1; std::getline(std::cin, line); ++tick) {
        say(R"({"type": "patch", "events": [{"id": "tick", "title": "tick )" +
            std::to_string(tick) + R"("}]})");
    }
    return 0;
}
