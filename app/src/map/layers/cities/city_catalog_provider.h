#pragma once

#include <QString>

#include "map/layers/cities/city_catalog.h"
#include "reactive/async_value.h"
#include "reactive/provider_scope.h"

namespace varnek {

using CityCatalogNotifier = Notifier<AsyncValue<CityCatalog>>;

// A city catalogue file, read and parsed once on a worker and kept for the
// scope's lifetime. No value while it loads; after a failure, which logs one
// line, only the error.
class CityCatalogLoader : public CityCatalogNotifier {
public:
    explicit CityCatalogLoader(const QString& assetPath);
};

// A loader of "data/cities.json" of the shipped assets.
extern const Provider<CityCatalogNotifier> cityCatalogProvider;

}  // namespace varnek
