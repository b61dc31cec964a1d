#pragma once

#include "reactive/instance.h"
#include "reactive/provider_scope.h"
#include "services/sound/audio_service.h"

namespace varnek {

// The one sound player, made on first read.
extern const Provider<Instance<AudioService>> audioServiceProvider;

}  // namespace varnek
