#include "system_tray_icon.h"

namespace varnek {

SystemTrayIcon::SystemTrayIcon(const QIcon& icon, QObject* parent)
    : TrayIcon(parent), m_icon(icon) {
    // A right click opens the context menu by itself; the other activations open the window.
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    Q_EMIT opened();
                }
            });
}

bool SystemTrayIcon::add(const QString& toolTip, QMenu* menu) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    m_icon.setToolTip(toolTip);
    m_icon.setContextMenu(menu);
    m_icon.show();
    return true;
}

void SystemTrayIcon::remove() {
    m_icon.hide();
}

void SystemTrayIcon::showNotice(const QString& title, const QString& text) {
    // Qt offers no silent balloon; the information kind is the quietest there is.
    m_icon.showMessage(title, text, QSystemTrayIcon::Information);
}

}  // namespace varnek
