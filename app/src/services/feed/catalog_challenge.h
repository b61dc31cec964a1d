#pragma once

#include <QString>

namespace varnek {

// What a feed session needs of the challenge its handshake answered: the
// values the server's handshake frame must repeat.
struct CatalogChallenge {
    QString nonce;    // strict base64url of 32 random bytes; also the session's HKDF salt
    QString feedKey;  // the installation public key the server bound
};

}  // namespace varnek
