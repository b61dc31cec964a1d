#pragma once

#include <QMenu>
#include <QPointer>

#include <utility>
#include <vector>

#include "tray_icon.h"

namespace varnek::testing {

// A notification area that records what the controller asks of it; `available` false plays a
// desktop without one.
class RecordingTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    bool available = true;
    bool present = false;
    int adds = 0;
    QString toolTip;
    QPointer<QMenu> menu;
    std::vector<std::pair<QString, QString>> notices;

    bool add(const QString& tip, QMenu* contextMenu) override {
        if (!available) {
            return false;
        }
        ++adds;
        present = true;
        toolTip = tip;
        menu = contextMenu;
        return true;
    }
    void remove() override { present = false; }
    void showNotice(const QString& title, const QString& text) override {
        notices.emplace_back(title, text);
    }

    void click() { Q_EMIT opened(); }
};

}  // namespace varnek::testing
