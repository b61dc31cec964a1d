#pragma once

#include <QWidget>

#include <memory>
#include <utility>

#include "host_project.h"

namespace varnek {

class TrayController;

// The program's one top-level window. Qt scales it to its monitor's DPI; it hosts the module's
// root view filling its client area, and leaves close and minimise to the tray controller
// first.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    // The smallest client area in logical pixels.
    static constexpr QSize kMinimumSize{640, 480};

    HostWindow(HostProject project, TrayController& tray);
    ~HostWindow() override;

    const HostProject& project() const { return m_project; }

    // Makes the native window, hidden, with the title, the frame's origin and the client size
    // in logical pixels, and connects the tray controller and the window channel. Origin and
    // size give way where they would leave the screen's available area.
    void createWindow(const QString& title, QPoint origin, QSize size);

    // The module's root view: fills the client area and takes the keyboard focus.
    void setChildContent(std::unique_ptr<QWidget> content);
    QWidget* childContent() const { return m_content; }
    // Destroys the module's root view, as the program ends.
    void closeChildContent() { delete std::exchange(m_content, nullptr); }

    // When set, a close that the tray controller does not take over ends the event loop with 0.
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HostProject m_project;
    TrayController& m_tray;
    QWidget* m_content = nullptr;
    bool m_quitOnClose = false;
};

}  // namespace varnek
