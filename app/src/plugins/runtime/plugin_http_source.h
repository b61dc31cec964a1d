#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "plugins/manifest/plugin_permissions.h"
#include "plugins/runtime/plugin_payload.h"

namespace varnek {

class Clock;
class HttpClient;

inline constexpr int kMaxPluginRedirects = 5;

// One HTTP poll of a plugin, its templates already filled in.
struct PluginHttpRequest {
    QUrl url{};
    bool post = false;
    QList<QPair<QString, QString>> headers{};
    QString body{};
    qint64 timeoutSeconds = 8;  // held to 1..60
};

namespace plugin_http_source {

// Fetches the request's URL. Redirects are followed by hand, at most five, each only to http
// or https on a host the permissions allow, so a plugin's server cannot send the program
// elsewhere; TLS is verified as the client is set up. A header value holding CR, LF or NUL is
// refused before anything is sent. Reading stops one byte past 1 MiB. Fails with
// PluginTransportError (host not allowed, bad header, a status outside 200..299, a body over
// 1 MiB, the time-out) or with the client's own errors.
QCoro::Task<PluginPayload> fetch(HttpClient& client, Clock& clock, PluginHttpRequest request,
                                 PluginPermissions permissions);

}  // namespace plugin_http_source

}  // namespace varnek
