#include "plugins/runtime/plugin_consent_file.h"

#include <QDir>

#include "plugins/state/owner_only_file.h"

namespace varnek::plugin_consent_file {

namespace {

// Far above any real record (a line per plugin); a larger file agrees to nothing.
constexpr qint64 kMaxConsentBytes = 4 * 1024 * 1024;

}  // namespace

QString pathIn(const QString& pluginRoot) {
    return QDir(pluginRoot).filePath(QString::fromLatin1(PluginConsentData::kFileName));
}

QCoro::Task<PluginConsentData> read(QString path) {
    const std::optional<QByteArray> bytes = co_await owner_only_file::read(path, kMaxConsentBytes);
    co_return bytes ? PluginConsentData::decode(*bytes) : PluginConsentData{};
}

QCoro::Task<std::optional<QString>> write(QString path, PluginConsentData consent) {
    co_return co_await owner_only_file::replace(path, consent.encode());
}

}  // namespace varnek::plugin_consent_file
