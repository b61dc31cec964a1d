#pragma once

#include "services/cloud_account.h"
#include "services/cloud_policy.h"
#include "state/provider_scope.h"

namespace varnek {

// Keeps the client policy in force; the sign-in gate refreshes it.
using CloudController = Notifier<CloudState>;

extern const Provider<CloudController> cloudProvider;

// The account session. The start-up puts in the session of the makers'
// service; a scope without one fails on first read.
extern const Provider<CloudAccount> cloudAccountProvider;

}  // namespace varnek
