/*
 * Keeps the history as an immutable list that each change replaces whole.
 */
#include "state/notification_feed_provider.h"

#include <algorithm>

namespace varnek {

NotificationFeedNotifier::NotificationFeedNotifier()
    : Notifier<AppNotificationList>(std::make_shared<const AppNotificationList>()) {}

void NotificationFeedNotifier::add(const AppNotificationEntry& entry) {
    const AppNotificationList& current = *state();
    // A repeated id leaves the listed entry as it was and sets no state.
    if (std::any_of(current.begin(), current.end(),
                    [&](const AppNotificationEntry& listed) { return listed.id == entry.id; })) {
        return;
    }
    AppNotificationList next;
    next.reserve(std::min(current.size() + 1, kMaxEntries));
    next.append(entry);
    // The oldest entry drops out at the limit: with 120 listed, the new one plus the first 119
    // make 120 again.
    next.append(current.first(std::min(current.size(), kMaxEntries - 1)));
    setState(std::move(next));
}

void NotificationFeedNotifier::clear() {
    setState(AppNotificationList{});
}

const Provider<NotificationFeedNotifier> notificationFeedProvider{
    [](ProviderScope&) { return std::make_unique<NotificationFeedNotifier>(); }};

}  // namespace varnek
