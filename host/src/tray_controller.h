#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "platform/method_channel.h"
#include "tray_icon.h"

class QMenu;
class QWidget;

namespace varnek {

// Everything between the main window, the notification area and the module: keeps the icon
// while the module asks for minimise-to-tray, hides the window there instead of closing or
// minimising it, opens it again from the icon and its menu, and serves the window channel.
class TrayController : public QObject {
    Q_OBJECT
public:
    explicit TrayController(std::unique_ptr<TrayIcon> icon,
                            MethodChannelRegistry& registry = MethodChannelRegistry::global());
    ~TrayController() override;

    // The window it hides, shows and answers for. Adds no icon.
    void init(QWidget* mainWindow);
    // Serves the window channel, replacing any channel made before.
    void registerChannel();

    // Hooks of the main window. A close request is taken over (true) while minimise-to-tray is on.
    bool handleCloseRequest();
    void handleMinimized();
    // The window is going away: the icon leaves the notification area.
    void dispose();

private:
    MethodReply handleMethodCall(const MethodCall& call);

    void addTrayIcon();
    void removeTrayIcon();
    bool hideToTray();
    bool showFromTray();
    bool setTopmost(bool topmost);
    bool flash();
    void openFromTray();
    void sendToModule(const char* method) const;

    // The menu outlives the icon that shows it.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<TrayIcon> m_icon;
    MethodChannelRegistry& m_registry;
    std::unique_ptr<MethodChannel> m_channel;
    QPointer<QWidget> m_mainWindow;
    bool m_minimizeToTray = false;
    bool m_hidden = false;
    bool m_iconAdded = false;
    bool m_noticeGiven = false;
};

}  // namespace varnek
