#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// What an authenticator app shows: time-based one-time codes (RFC 6238) of a base32 key.
namespace varnek::testing::totp {

// The RFC 4648 base32 text (upper case, padding optional) as bytes; empty for text outside the
// alphabet.
QByteArray base32Bytes(const QString& text);

// The code of key at an instant: HMAC of the 30 s step count, dynamically truncated to digits.
QString codeAt(const QByteArray& key, qint64 unixMs, int digits = 6,
               QCryptographicHash::Algorithm hash = QCryptographicHash::Sha1);

// The six-digit code of a base32 key now, by the system clock (the stand-in's).
QString codeNow(const QString& base32Key);

}  // namespace varnek::testing::totp
