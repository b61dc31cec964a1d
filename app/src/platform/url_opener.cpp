/*
 * Wraps QDesktopServices::openUrl in a lambda that drops its bool result, and offers it through a
 * provider as a shared instance.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace varnek {

UrlOpener systemUrlOpener() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

const Provider<Instance<UrlOpener>> urlOpenerProvider{[](ProviderScope&) {
    return std::make_unique<Instance<UrlOpener>>(std::make_shared<UrlOpener>(systemUrlOpener()));
}};

}  // namespace varnek
