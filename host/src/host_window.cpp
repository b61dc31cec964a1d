#include "host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "tray_controller.h"

// Qt covers the rest of what a Windows frame needs by hand: per-monitor DPI scaling and
// resizing on DPI changes, non-client scaling, the title bar's theme (the windows platform
// plugin's dark-mode handling; the window manager elsewhere) and font-change reloads.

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
