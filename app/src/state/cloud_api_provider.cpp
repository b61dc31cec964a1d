/*
 * Builds the service client with its base address and TLS configuration taken from the same
 * ServiceEndpoints object, and hands it ownership of its HTTP client.
 */
#include "state/cloud_api_provider.h"

#include "config/device_id_service.h"
#include "endpoints/service_endpoints.h"
#include "net/network_http_client.h"
#include "state/clock_provider.h"

namespace varnek {

const Provider<CloudApi> cloudApiProvider{[](ProviderScope& scope) {
    const ServiceEndpoints& endpoints = ServiceEndpoints::current();
    return std::make_unique<CloudApi>(
        scope.read(clockProvider).get(), endpoints.serviceBase,
        std::make_unique<NetworkHttpClient>(endpoints.tlsConfiguration()),
        std::make_shared<DeviceIdService>());
}};

}  // namespace varnek
