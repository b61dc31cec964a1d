#include "state/jmaxml_sample_catalog_provider.h"

namespace varnek {

const Provider<Instance<JmaXmlSampleCatalog>> jmaXmlSampleCatalogProvider{[](ProviderScope&) {
    // The catalogue outlives every scope: share it without owning it.
    return Instance<JmaXmlSampleCatalog>::borrowing(JmaXmlSampleCatalog::instance());
}};

}  // namespace varnek
