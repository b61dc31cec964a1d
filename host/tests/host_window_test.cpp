/*
 * Runs the host window together with the module launcher and a recording tray icon, then looks at
 * visibility, geometry and exit codes. Start-up is tested with small coroutines that stand for the
 * module's entry: one delivers a root view after a delay on a virtual clock, the others end
 * without one. Cases that may end the program run inside exitCodeOf, because an exit code can only
 * be seen from a running event loop. The last test checks the application icon by its pixels.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <stdexcept>

#include "exit_code.h"
#include "host_icon.h"
#include "host_window.h"
#include "module_launcher.h"
#include "recording_tray_icon.h"
#include "support/virtual_clock.h"
#include "tray_controller.h"

namespace varnek {
namespace {

using testing::exitCodeOf;
using testing::kKeptRunning;

class HostWindowTest : public ::testing::Test {
protected:
    // m_tray is already built here, because member initialisers run before this body. The window
    // is 720 by 540 so that it fits the 800 by 800 offscreen screen at its wanted origin.
    HostWindowTest() {
        HostProject project;
        project.arguments = QStringList{QStringLiteral("--gpu=low"), QStringLiteral("--stats")};
        m_window = std::make_unique<HostWindow>(project, m_tray);
        m_window->createWindow(QStringLiteral("Dovran防灾"), QPoint(10, 10), QSize(720, 540));
        m_window->setQuitOnClose(true);
    }

    // The order matters: the window refers to the tray and the tray to the registry, and members
    // are destroyed from the last to the first.
    MethodChannelRegistry m_registry;
    TrayController m_tray{std::make_unique<testing::RecordingTrayIcon>(), m_registry};
    std::unique_ptr<HostWindow> m_window;
};

QCoro::Task<ModuleOutcome> rootViewAfter(testing::VirtualClock& clock, qint64 ms) {
    co_await clock.sleep(ms);
    co_return ModuleOutcome{std::make_unique<QLabel>(QStringLiteral("root"))};
}

TEST_F(HostWindowTest, StaysHiddenUntilTheModuleHasItsRootView) {
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Dovran防灾"));
    EXPECT_EQ(m_window->pos(), QPoint(10, 10));
    EXPECT_EQ(m_window->size(), QSize(720, 540));
    EXPECT_EQ(m_window->minimumSize(), HostWindow::kMinimumSize);

    testing::VirtualClock clock;
    QStringList received;
    // The launch runs up to the clock's sleep before it returns, so the arguments have arrived by
    // the next line while the window is still hidden.
    auto launch = launchModule(*m_window, [&clock, &received](QStringList arguments) {
        received = arguments;
        return rootViewAfter(clock, 500);
    });
    EXPECT_EQ(received, m_window->project().arguments);
    EXPECT_FALSE(m_window->isVisible());

    clock.advance(500);
    EXPECT_TRUE(launch.isReady());
    EXPECT_TRUE(m_window->isVisible());
    QWidget* content = m_window->childContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(m_window->focusWidget(), content);
    EXPECT_EQ(content->geometry(), m_window->rect());

    // The root view has to follow later size changes, not just fill the window once.
    m_window->resize(900, 700);
    EXPECT_EQ(content->geometry(), m_window->rect());
}

QCoro::Task<ModuleOutcome> noRootView(QStringList) {
    co_return ModuleOutcome{};
}

QCoro::Task<ModuleOutcome> refusedWaveformWindow(QStringList) {
    co_return ModuleOutcome{nullptr, 3};
}

QCoro::Task<ModuleOutcome> failingStartUp(QStringList) {
    throw std::runtime_error("settings unreadable");
    // Never reached, but it makes the function a coroutine, so the exception travels through the
    // task to the launcher's co_await.
    co_return ModuleOutcome{};
}

TEST_F(HostWindowTest, ModuleWithoutRootViewEndsTheProgramWithItsCode) {
    const std::pair<ModuleEntry, int> cases[] = {
        {noRootView, 0}, {refusedWaveformWindow, 3}, {failingStartUp, 1}};
    for (const auto& [entry, exitCode] : cases) {
        SCOPED_TRACE(exitCode);
        // The init-capture copies the entry, since a structured binding cannot be captured by its
        // plain name before C++20.
        EXPECT_EQ(exitCodeOf([this, entry = entry] { launchModule(*m_window, entry); }), exitCode);
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(m_window->childContent(), nullptr);
    }
}

TEST_F(HostWindowTest, ClosingEndsTheProgramOnlyWithQuitOnClose) {
    m_window->show();
    m_window->setQuitOnClose(false);
    // The window closes but nothing ends the loop, so the answer is the marker that exitCodeOf set
    // beforehand.
    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), kKeptRunning);

    m_window->show();
    m_window->setQuitOnClose(true);
    EXPECT_EQ(exitCodeOf([this] { m_window->close(); }), 0);
    EXPECT_FALSE(m_window->isVisible());
}

TEST(HostWindowGeometry, OpensInsideTheAvailableAreaOfItsScreen) {
    // The expected positions below are worked out for this 800 by 800 area and mean nothing on
    // another screen.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800))
        << "the offscreen platform's default screen";
    struct Case {
        const char* what;
        QRect wanted;
        QRect opened;
    };
    // A size is first cut to the screen, then the origin is moved until the window fits. In the
    // third row 800 - 720 gives x 80 and 800 - 540 gives y 260; in the last, x -3000 becomes 0 and
    // y 5000 becomes 800 - 500 = 300.
    const Case cases[] = {
        {"fits: kept", {10, 10, 720, 540}, {10, 10, 720, 540}},
        {"larger than the screen", {10, 10, 1280, 1000}, {0, 0, 800, 800}},
        {"past the right and bottom edges", {300, 400, 720, 540}, {80, 260, 720, 540}},
        {"origin off every screen", {-3000, 5000, 700, 500}, {0, 300, 700, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MethodChannelRegistry registry;
        TrayController tray(std::make_unique<testing::RecordingTrayIcon>(), registry);
        HostWindow window(HostProject{}, tray);
        window.createWindow(QStringLiteral("Dovran防灾"), c.wanted.topLeft(), c.wanted.size());
        EXPECT_EQ(window.geometry(), c.opened);
    }
}

TEST(HostIcon, DrawsTheSvgAtEverySize) {
    const QIcon icon = host_icon::appIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 7);
    // A small and a large size stand for the range of the icon.
    for (const int size : {16, 256}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        // Opaque in the middle, transparent in the rounded corner.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

}  // namespace
}  // namespace varnek
