#pragma once

#include <QUrl>

#include <functional>

#include "reactive/instance.h"
#include "reactive/provider_scope.h"

namespace varnek {

// Hands an address to the system's browser. Whether it opened is not reported:
// callers show the address themselves, so a missing browser costs nothing.
using UrlOpener = std::function<void(const QUrl&)>;

// The desktop's URL handler (QDesktopServices).
UrlOpener systemUrlOpener();

// The opener pages use; tests put in one that records.
extern const Provider<Instance<UrlOpener>> urlOpenerProvider;

}  // namespace varnek
