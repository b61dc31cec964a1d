/*
 * Moves the main window in and out of the notification area and answers the module's calls on the
 * window channel. Calls arrive in handleMethodCall, clicks on the icon and its menu arrive as
 * signals, and close and minimise come from the window's hooks; the hiding and showing paths meet
 * in hideToTray and showFromTray. These share m_iconAdded, which tells whether the icon was really
 * added, and m_hidden, which tells whether the window was put away here. Requests that need a
 * window answer false until init has given one.
 */
#include "tray_controller.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include "platform/window_channel.h"

namespace varnek {
namespace {

const QString kTrayToolTip = QStringLiteral("Dovran防灾 - 地震监测");
const QString kNoticeTitle = QStringLiteral("Dovran防灾");
const QString kNoticeText = QStringLiteral("已最小化到托盘，双击图标恢复；右键可退出。");
const QString kOpenMainWindowText = QStringLiteral("打开主窗口");
const QString kQuitText = QStringLiteral("退出");

// Only a real bool counts as true: the number 1 or the text "true" do not.
bool isTrue(const QVariant& argument) {
    return argument.metaType().id() == QMetaType::Bool && argument.toBool();
}

bool isMethod(const MethodCall& call, const char* name) {
    return call.method == QLatin1String(name);
}

}  // namespace

TrayController::TrayController(std::unique_ptr<TrayIcon> icon, MethodChannelRegistry& registry)
    : m_menu(std::make_unique<QMenu>()), m_icon(std::move(icon)), m_registry(registry) {
    connect(m_menu->addAction(kOpenMainWindowText), &QAction::triggered, this,
            &TrayController::openFromTray);
    m_menu->addSeparator();
    // Quitting is left to the module: the host only passes the request on, and the loop ends when
    // the module calls kQuit back.
    connect(m_menu->addAction(kQuitText), &QAction::triggered, this,
            [this] { sendToModule(window_channel::kOnTrayQuit); });
    connect(m_icon.get(), &TrayIcon::opened, this, &TrayController::openFromTray);
}

TrayController::~TrayController() {
    // Harmless after dispose, because m_iconAdded is already false then.
    removeTrayIcon();
}

void TrayController::init(QWidget* mainWindow) {
    // Qt puts the icon back by itself when the notification area restarts.
    m_mainWindow = mainWindow;
}

void TrayController::registerChannel() {
    m_channel = std::make_unique<MethodChannel>(QString::fromLatin1(window_channel::kName),
                                                ChannelSide::Host, m_registry);
    m_channel->setMethodCallHandler(
        [this](MethodCall call) -> QCoro::Task<MethodReply> { co_return handleMethodCall(call); });
}

bool TrayController::handleCloseRequest() {
    // False lets the close go ahead. True also covers the case where the window was only minimised
    // for want of a notification area.
    return m_minimizeToTray && hideToTray();
}

void TrayController::handleMinimized() {
    if (m_minimizeToTray) {
        hideToTray();
    }
}

void TrayController::dispose() {
    removeTrayIcon();
}

MethodReply TrayController::handleMethodCall(const MethodCall& call) {
    namespace names = window_channel;
    if (isMethod(call, names::kSetMinimizeToTray)) {
        // The wish is stored even when no icon can be added now; hideToTray tries to add it again.
        m_minimizeToTray = isTrue(call.argument);
        if (m_minimizeToTray) {
            addTrayIcon();
        } else {
            removeTrayIcon();
            // Without its icon a hidden window could not be reached any more, so it comes back as
            // the icon goes.
            if (m_hidden) {
                showFromTray();
            }
        }
        return MethodReply::success(true);
    }
    if (isMethod(call, names::kHideToTray)) {
        return MethodReply::success(hideToTray());
    }
    if (isMethod(call, names::kShowFromTray)) {
        return MethodReply::success(showFromTray());
    }
    if (isMethod(call, names::kSetTopmost)) {
        return MethodReply::success(setTopmost(isTrue(call.argument)));
    }
    if (isMethod(call, names::kFlash)) {
        return MethodReply::success(flash());
    }
    if (isMethod(call, names::kIsHidden)) {
        return MethodReply::success(m_hidden);
    }
    if (isMethod(call, names::kQuit)) {
        QCoreApplication::exit(0);
        return MethodReply::success(true);
    }
    return MethodReply::notImplemented();
}

void TrayController::addTrayIcon() {
    // Adding once keeps repeated requests from adding a second time.
    if (!m_mainWindow || m_iconAdded) {
        return;
    }
    // A failed add marks nothing, so the next request tries again.
    m_iconAdded = m_icon->add(kTrayToolTip, m_menu.get());
}

void TrayController::removeTrayIcon() {
    if (m_iconAdded) {
        m_icon->remove();
        m_iconAdded = false;
    }
}

bool TrayController::hideToTray() {
    QWidget* const window = m_mainWindow.data();
    if (!window) {
        return false;
    }
    // Hiding works without minimise-to-tray being on, so the icon may not be there yet.
    addTrayIcon();
    if (!m_iconAdded) {
        // With no notification area the window could not be found again once hidden.
        window->showMinimized();
        return true;
    }
    window->hide();
    // Set here and nowhere else, so a window that was really closed does not count as hidden in
    // the tray.
    m_hidden = true;
    // The notice is given once in the controller's lifetime, not at each hide.
    if (!m_noticeGiven) {
        m_noticeGiven = true;
        m_icon->showNotice(kNoticeTitle, kNoticeText);
    }
    return true;
}

bool TrayController::showFromTray() {
    QWidget* const window = m_mainWindow.data();
    if (!window) {
        return false;
    }
    // Clearing just this bit keeps the others, so a maximised window comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    m_hidden = false;
    return true;
}

bool TrayController::setTopmost(bool topmost) {
    QWidget* const window = m_mainWindow.data();
    if (!window) {
        return false;
    }
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // Straight to the platform window: QWidget::setWindowFlags would re-create and hide it.
    window->overrideWindowFlags(flags);
    // There is no platform window before the native one is made; the flags stored above then have
    // to do.
    if (QWindow* platformWindow = window->windowHandle()) {
        platformWindow->setFlags(flags);
    }
    return true;
}

bool TrayController::flash() {
    QWidget* const window = m_mainWindow.data();
    if (!window) {
        return false;
    }
    // A duration of 0 keeps the alert going until the window becomes active.
    QApplication::alert(window, 0);
    return true;
}

void TrayController::openFromTray() {
    showFromTray();
    sendToModule(window_channel::kOnTrayOpen);
}

void TrayController::sendToModule(const char* method) const {
    // Sent without waiting: the module's answer does not matter to the host.
    if (m_channel) {
        m_channel->invokeMethod(QString::fromLatin1(method));
    }
}

}  // namespace varnek
