#pragma once

#include "reactive/instance.h"
#include "reactive/provider_scope.h"
#include "services/drills/jmaxml_sample_catalog.h"

namespace varnek {

// The drill library the drill panel browses: the process's one catalogue.
extern const Provider<Instance<JmaXmlSampleCatalog>> jmaXmlSampleCatalogProvider;

}  // namespace varnek
