#pragma once

#include "reactive/provider_scope.h"
#include "services/account/cloud_account.h"
#include "services/account/cloud_controller.h"
#include "services/account/cloud_preferences_import.h"
#include "services/cloud/cloud_policy.h"

namespace varnek {

// The client policy in force, on the scope's makers' API client.
extern const Provider<CloudController> cloudProvider;

// The account session on the scope's makers' API client and the platform's
// secure store.
extern const Provider<CloudAccount> cloudAccountProvider;

// The counter of settings imported from the account.
extern const Provider<CloudPreferencesImport> cloudPreferencesImportProvider;

}  // namespace varnek
