// Rewrites one settings-automation state file for ever, as the automation
// writes it, so that a test can kill it at any moment and look at what is left.
// Usage: varnek_state_file_writer <file>. After each write it prints the
// number of the write on a line of its own.
#include <cstdio>

#include <QString>

#include "services/community/cloud_automation_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnek_state_file_writer <file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // Records of different lengths, so a torn write could not pass for a whole one.
    const varnek::CloudAutomationRecord records[] = {
        {},
        {true, true, QStringLiteral("12:") + QString(64, u'a'), QString(64, u'b'),
         1'700'000'000'000},
        {false, true, std::nullopt, QString(64, u'c'), 1},
    };
    for (long long written = 1;; ++written) {
        if (const auto failure =
                varnek::cloud_automation_file::write(path, records[written % std::size(records)])) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(*failure));
            return 1;
        }
        std::printf("%lld\n", written);
        std::fflush(stdout);
    }
}
