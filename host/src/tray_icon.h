#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace varnek {

// The notification-area icon as the tray controller uses it.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the icon with its tooltip and menu; false when the desktop has no notification area.
    virtual bool add(const QString& toolTip, QMenu* menu) = 0;
    virtual void remove() = 0;
    // A short balloon from the icon, without sound.
    virtual void showNotice(const QString& title, const QString& text) = 0;

Q_SIGNALS:
    // The user clicked, double-clicked or keyboard-selected the icon.
    void opened();
};

}  // namespace varnek
