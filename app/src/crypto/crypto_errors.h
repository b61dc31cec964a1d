#pragma once

#include <stdexcept>

namespace varnek {

// OpenSSL could not do what it was asked for (out of memory, a missing
// algorithm). Not a verdict on the data.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-GCM refused a message: its ciphertext, tag, nonce or associated data
// is not what the sender sealed.
class CipherAuthenticationError : public std::runtime_error {
public:
    CipherAuthenticationError() : std::runtime_error("Cipher authentication failed") {}
};

}  // namespace varnek
