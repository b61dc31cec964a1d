#include "host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "tray_controller.h"

// Qt itself covers per-monitor DPI scaling, resizing on DPI changes and non-client scaling.
// The title bar's light or dark look is the window manager's (on Windows, the windows platform
// plugin's dark-mode option), and fonts come from Qt's own font database.

namespace varnek {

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
    move(origin);
    resize(size);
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
