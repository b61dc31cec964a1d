/*
 * Loads the city catalogue on a worker and publishes the outcome once as the notifier's state. The
 * constructor returns at once with an empty state; the worker fills either the value or the error,
 * and the watcher's finished signal brings it back to the loader.
 */
#include "map/layers/cities/city_catalog_provider.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "async/worker_pool.h"
#include "config/asset_paths.h"
#include "map/kit/render/map_log.h"
#include "map/layers/cities/city_layers.h"

namespace varnek {

CityCatalogLoader::CityCatalogLoader(const QString& assetPath)
    : CityCatalogNotifier(std::make_shared<const AsyncValue<CityCatalog>>()) {
    // The watcher goes with the loader, so an answer after the scope ended
    // reaches no one (a continuation with a context would assert then).
    auto* watcher = new QFutureWatcher<AsyncValue<CityCatalog>>(this);
    // Connected before setFuture, so that even a load which finishes immediately is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const AsyncValue<CityCatalog> loaded = watcher->result();
        // Deleted later rather than here, because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        if (loaded.error) {
            qCWarning(lcMap).noquote() << "cities load failed:" << *loaded.error;
        }
        setState(loaded);
    });
    // The path is captured by value and the loader not at all, since the job may still be running
    // after the loader is gone.
    watcher->setFuture(QtConcurrent::run(&worker::pool(), [assetPath] {
        AsyncValue<CityCatalog> loaded;
        try {
            loaded.value = city_layers::loadCityCatalog(assetPath);
        } catch (const std::exception& error) {
            loaded.error = QString::fromUtf8(error.what());
        }
        return loaded;
    }));
}

const Provider<CityCatalogNotifier> cityCatalogProvider{
    [](ProviderScope&) -> std::unique_ptr<CityCatalogNotifier> {
        return std::make_unique<CityCatalogLoader>(
            asset_paths::assetPath(QStringLiteral("data/cities.json")));
    }};

}  // namespace varnek
