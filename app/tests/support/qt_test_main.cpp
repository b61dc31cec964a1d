#include <gtest/gtest.h>

#include <QApplication>

#include "config/test_run.h"

// App suites need a QApplication: widgets, timers and the event loop all live on it.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(varnek::test_run::kVariable, "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
