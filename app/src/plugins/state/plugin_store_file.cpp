/*
 * Moves the plugin store between memory and its file: reading decodes the bytes that come back,
 * writing encodes the store before handing it on.
 */
#include "plugins/state/plugin_store_file.h"

#include <QDir>

#include "plugins/state/owner_only_file.h"

namespace varnek::plugin_store_file {

namespace {

// Far above any real store; a larger file is not held.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

}  // namespace

QString pathIn(const QString& pluginRoot) {
    return QDir(pluginRoot).filePath(QString::fromLatin1(kFileName));
}

QCoro::Task<PluginStoreData> read(QString path) {
    const std::optional<QByteArray> bytes = co_await owner_only_file::read(path, kMaxFileBytes);
    co_return bytes ? PluginStoreData::decode(*bytes) : PluginStoreData{};
}

// Taking both arguments by value keeps them alive in the coroutine frame across the suspension.
QCoro::Task<std::optional<QString>> write(QString path, PluginStoreData store) {
    co_return co_await owner_only_file::replace(path, store.encode());
}

}  // namespace varnek::plugin_store_file
