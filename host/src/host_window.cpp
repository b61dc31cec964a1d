#include "host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "tray_controller.h"

// Qt itself covers per-monitor DPI scaling, resizing on DPI changes and non-client scaling.
// The title bar's light or dark look is the window manager's (on Windows, the windows platform
// plugin's dark-mode option), and fonts come from Qt's own font database.

namespace varnek {

namespace {

// The requested geometry inside the available area of the screen under its origin (the primary
// screen when the origin is on none): a small monitor or a large scale factor would otherwise
// open the window with its edges, and its controls, out of reach.
QRect fittedToScreen(QRect wanted, QSize minimum) {
    const QScreen* screen = QGuiApplication::screenAt(wanted.topLeft());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return wanted;
    }
    const QRect available = screen->availableGeometry();
    wanted.setSize(wanted.size().boundedTo(available.size()).expandedTo(minimum));
    wanted.moveLeft(std::clamp(wanted.left(), available.left(),
                               std::max(available.left(), available.right() + 1 - wanted.width())));
    wanted.moveTop(std::clamp(wanted.top(), available.top(),
                              std::max(available.top(), available.bottom() + 1 - wanted.height())));
    return wanted;
}

}  // namespace

HostWindow::HostWindow(HostProject project, TrayController& tray)
    : m_project(std::move(project)), m_tray(tray) {
    setMinimumSize(kMinimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow() = default;

void HostWindow::createWindow(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    const QRect fitted = fittedToScreen(QRect(origin, size), minimumSize());
    move(fitted.topLeft());
    resize(fitted.size());
    create();
    m_tray.init(this);
    m_tray.registerChannel();
}

void HostWindow::setChildContent(std::unique_ptr<QWidget> content) {
    delete m_content;
    m_content = content.release();
    layout()->addWidget(m_content);
    m_content->setFocus(Qt::OtherFocusReason);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (m_tray.handleCloseRequest()) {
        event->ignore();
        return;
    }
    m_tray.dispose();
    event->accept();
    if (m_quitOnClose) {
        QCoreApplication::exit(0);
    }
}

void HostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        m_tray.handleMinimized();
    }
}

}  // namespace varnek
