#include "state/jmaxml_sample_catalog_provider.h"

namespace varnek {

const Provider<Instance<JmaXmlSampleCatalog>> jmaXmlSampleCatalogProvider{[](ProviderScope&) {
    // The catalogue outlives every scope: share it without owning it.
    return std::make_unique<Instance<JmaXmlSampleCatalog>>(std::shared_ptr<JmaXmlSampleCatalog>(
        std::shared_ptr<JmaXmlSampleCatalog>{}, &JmaXmlSampleCatalog::instance()));
}};

}  // namespace varnek
