/*
 * Reads the city catalogue on a pool thread and hands the outcome, value or error, to the
 * notifier's listeners in one state change. Until then the state is an empty AsyncValue.
 */
#include "map/layers/city_catalog_provider.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "core/asset_paths.h"
#include "map/kit/map_log.h"
#include "map/layers/city_layers.h"

namespace varnek {

CityCatalogLoader::CityCatalogLoader(const QString& assetPath)
    : Notifier(std::make_shared<const AsyncValue<CityCatalog>>()) {
    // Captures the path by value and not the loader, which may be destroyed while the file is
    // still being read.
    QtConcurrent::run([assetPath] {
        AsyncValue<CityCatalog> loaded;
        try {
            loaded.value = city_layers::loadCityCatalog(assetPath);
        } catch (const std::exception& error) {
            // Caught on the worker, so that the continuation receives a failure as an ordinary
            // result.
            loaded.error = QString::fromUtf8(error.what());
        }
        return loaded;
    }).then(this, [this](const AsyncValue<CityCatalog>& loaded) {
        if (loaded.error) {
            qCWarning(lcMap).noquote() << "城市数据加载失败:" << *loaded.error;
        }
        setState(loaded);
    });
}

const Provider<CityCatalogNotifier> cityCatalogProvider{
    [](ProviderScope&) -> std::unique_ptr<CityCatalogNotifier> {
        return std::make_unique<CityCatalogLoader>(
            asset_paths::assetPath(QStringLiteral("data/cities.json")));
    }};

}  // namespace varnek
