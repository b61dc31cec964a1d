#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "crypto/ed25519_key_pair.h"

namespace varnek {

// The account's current session token; none while signed out. Asked again
// before every step of a stream, so a change of account ends the stream.
using SessionTokenSource = std::function<std::optional<QString>()>;

// The installation's signing key, loaded (or made) by the account session.
using InstallationKeySource = std::function<QCoro::Task<std::shared_ptr<const Ed25519KeyPair>>()>;

}  // namespace varnek
