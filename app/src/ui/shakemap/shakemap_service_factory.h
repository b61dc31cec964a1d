#pragma once

#include <functional>
#include <memory>

namespace varnek {

class Clock;
class ProviderScope;
class ShakemapService;

// Makes a page's own ShakeMap service; called once, on the page's first read.
using ShakemapServiceFactory = std::function<std::unique_ptr<ShakemapService>()>;

// The factory's service, or, without one, a service over a new feed of the signed-in account.
std::unique_ptr<ShakemapService> makeShakemapService(const ShakemapServiceFactory& factory,
                                                     ProviderScope& scope, Clock& clock);

}  // namespace varnek
