#pragma once

#include "services/audio_service.h"
#include "state/instance.h"
#include "state/provider_scope.h"

namespace varnek {

// The one sound player, made on first read.
extern const Provider<Instance<AudioService>> audioServiceProvider;

}  // namespace varnek
