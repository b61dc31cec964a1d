#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

#include "io/enum_names.h"
#include "reactive/provider_scope.h"

namespace varnek {

// info is for general information; no writer of the program makes one yet.
enum class AppNotificationKind { eew, earthquake, tsunami, info };

template <>
struct EnumNames<AppNotificationKind> {
    static constexpr QStringView kType = u"AppNotificationKind";
    static constexpr std::array<QStringView, 4> kNames{u"eew", u"earthquake", u"tsunami", u"info"};
};

// One entry of the in-app notification history.
struct AppNotificationEntry {
    QString id{};  // unique: "eew:<event id>_<report>", "quake:<event id>", "tsunami:<key>" ...
    QString title{};
    QString body{};
    QDateTime time{};
    AppNotificationKind kind = AppNotificationKind::info;
};

using AppNotificationList = QList<AppNotificationEntry>;

// The notification history, newest first, at most kMaxEntries long.
class NotificationFeedNotifier : public Notifier<AppNotificationList> {
public:
    static constexpr qsizetype kMaxEntries = 120;

    NotificationFeedNotifier();

    // Puts the entry in front unless one with its id is already listed.
    void add(const AppNotificationEntry& entry);
    void clear();
};

extern const Provider<NotificationFeedNotifier> notificationFeedProvider;

}  // namespace varnek
