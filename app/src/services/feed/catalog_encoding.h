#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace varnek {

// Strict, canonical base64url without padding: the only form the feed uses for
// keys, signatures, nonces and hashes. Qt's own decoder is lenient (it skips
// foreign characters and ignores stray bits), so the feed has its own.
//
// Fails with FormatError "Catalog encoding" for a text outside the alphabet,
// an empty or padded text, a non-canonical last character or, when length is
// given, another number of bytes; a text of 4n + 1 characters cannot be
// decoded at all and fails with the decoder's own error.
QByteArray catalogBytes(QByteArrayView text, std::optional<qsizetype> length = std::nullopt);

QString catalogBase64(QByteArrayView bytes);

// Strict, canonical base64 of the standard alphabet ("+", "/") with its "="
// padding, for payloads that other tools encode. Fails with FormatError
// "Base64 encoding" for any other character, a length that is no multiple of
// four, misplaced padding or a non-canonical last character.
QByteArray standardBase64Bytes(QByteArrayView text);

}  // namespace varnek
