#pragma once

#include <QColor>
#include <QWidget>

#include "state/notification_feed_provider.h"

namespace varnek {

struct AppTheme;

// One entry of the notification history: a tinted icon of its kind, the title in bold with
// its time (China time) at the right, and the body below.
class NotificationTile : public QWidget {
    Q_OBJECT
public:
    explicit NotificationTile(const AppNotificationEntry& entry, QWidget* parent = nullptr);

    // The icon name and colour of a kind.
    static std::pair<QString, QColor> kindIcon(AppNotificationKind kind, const AppTheme& theme);
};

}  // namespace varnek
