#pragma once

#include "services/drills/jmaxml_sample_catalog.h"
#include "state/instance.h"
#include "state/provider_scope.h"

namespace varnek {

// The drill library the drill panel browses: the process's one catalogue.
extern const Provider<Instance<JmaXmlSampleCatalog>> jmaXmlSampleCatalogProvider;

}  // namespace varnek
