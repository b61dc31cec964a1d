#pragma once

#include <QList>
#include <QString>

#include "net/http_errors.h"

class QSslError;

namespace varnek::tls_failure {

// Why a server's certificate was refused, in words a log reader acts on:
// "certificate not trusted", "host name mismatch", "certificate expired", ...,
// each followed by the TLS library's own text, joined with "; ". Repeated
// reasons (one per certificate of the chain) are named once.
QString describe(const QList<QSslError>& errors);

// The failure of a connection to host:port whose certificate was refused for these errors:
// "TLS with <authority> refused: <describe(errors)>".
TlsError refusal(const QString& authority, const QList<QSslError>& errors);

}  // namespace varnek::tls_failure
