#pragma once

#include <memory>

namespace varnek {

class ProviderScope;

// The provider scope the program runs on: every provider that needs an outside
// service gets one here. While a service has no client in this build, its
// explicit unavailable stand-in goes in, so that reading any provider works.
std::unique_ptr<ProviderScope> makeProductionScope();

}  // namespace varnek
