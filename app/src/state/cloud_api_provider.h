#pragma once

#include "reactive/provider_scope.h"
#include "services/cloud/cloud_api.h"

namespace varnek {

// The application's one client of the makers' JSON service: the service base
// and TLS trust of ServiceEndpoints, the scope's clock, the installation's
// identity. Its HTTP client is closed with the scope.
extern const Provider<CloudApi> cloudApiProvider;

}  // namespace varnek
