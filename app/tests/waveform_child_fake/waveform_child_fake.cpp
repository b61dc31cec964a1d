// Stands in for a second instance of the program in waveform mode: it records
// its arguments and the first line of its standard input in
// $VARNEK_TEST_CHILD_RECORD_DIR/<pid>.txt, then ends with the exit code in
// $VARNEK_TEST_CHILD_EXIT_CODE when there is one (a window that cannot start), else
// stays alive until it is killed, or until the test program that started it ends.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // A test that fails or crashes before it kills this child must not leave it behind.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        return 2;
    }
    const char* folder = std::getenv("VARNEK_TEST_CHILD_RECORD_DIR");
    if (folder == nullptr) {
        return 2;
    }
    std::string line;
    const bool gotLine = static_cast<bool>(std::getline(std::cin, line));
    const std::string path = std::string(folder) + "/" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream record(path + ".part");
        for (int i = 1; i < argc; ++i) {
            record << "arg:" << argv[i] << '\n';
        }
        record << "stdin:" << (gotLine ? line : std::string("<none>")) << '\n';
    }
    std::rename((path + ".part").c_str(), path.c_str());
    if (const char* exitCode = std::getenv("VARNEK_TEST_CHILD_EXIT_CODE")) {
        return std::atoi(exitCode);
    }
    for (;;) {
        pause();
    }
}
