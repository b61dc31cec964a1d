/*
 * Adapts QSystemTrayIcon to the TrayIcon interface, so the tray controller can drive the desktop's
 * icon or, in tests, a recording one.
 */
#pragma once

#include <QIcon>
#include <QSystemTrayIcon>

#include "tray_icon.h"

namespace varnek {

// The desktop's own notification area, through QSystemTrayIcon.
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(const QIcon& icon, QObject* parent = nullptr);

    bool add(const QString& toolTip, QMenu* menu) override;
    void remove() override;
    void showNotice(const QString& title, const QString& text) override;

private:
    QSystemTrayIcon m_icon;
};

}  // namespace varnek
