/*
 * Loads the TLS configuration on a separate thread and later installs it as the default, joining
 * that thread first.
 */
#include "main/process_trust.h"

#include <future>

#include "endpoints/service_endpoints.h"

namespace varnek::process_trust {

namespace {

std::future<void>& reading() {
    static std::future<void> pending;
    return pending;
}

}  // namespace

void prepare() {
    reading() = std::async(std::launch::async, [] {
        static_cast<void>(ServiceEndpoints::current().tlsConfiguration());
    });
}

void install() {
    // get() rethrows a failure of the reading and leaves the future invalid, so a later call skips
    // the wait.
    if (std::future<void>& pending = reading(); pending.valid()) {
        pending.get();
    }
    ServiceEndpoints::current().installAsDefaultTrust();
}

}  // namespace varnek::process_trust
