#include "config/settings_service.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <variant>

#include "async/latest_value_writer.h"
#include "config/data_dir.h"
#include "config/settings_json.h"
#include "io/atomic_file.h"
#include "io/format_error.h"
#include "platform/secrets/secure_store.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "varnek.core.settings")

void logSaveFailure(const QString& error) {
    qCWarning(lcSettings).noquote() << QStringLiteral("settings save failed: %1").arg(error);
}

// The settings of an existing file, or why they cannot be used.
std::variant<Settings, QString> readSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    try {
        return settings_json::parse(content);
    } catch (const FormatError& error) {
        return error.message();
    }
}

// Copies a file that cannot be read aside before a save replaces it, so that one
// mistyped value does not wipe everything else the user set. Answers false when
// the file should not be replaced.
SettingsService::SaveFailure keepUnreadableFileAside(const QString& path) {
    if (!QFileInfo::exists(path) || std::holds_alternative<Settings>(readSettingsFile(path))) {
        return std::nullopt;
    }
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    QFile file(path);
    if (!file.copy(aside)) {
        return QStringLiteral("cannot keep the unreadable %1 aside: %2")
            .arg(QFileInfo(path).fileName(), file.errorString());
    }
    return std::nullopt;
}

QCoro::Task<void> storePassword(std::shared_ptr<SecureStore> store, QString password) {
    // An empty password leaves no entry behind.
    const SecureStore::Result result =
        password.isEmpty() ? co_await store->remove(SettingsService::obsPasswordKey())
                           : co_await store->write(SettingsService::obsPasswordKey(), password);
    if (result.status != SecureStore::Status::Ok) {
        logSaveFailure(QStringLiteral("OBS password: %1").arg(result.error));
    }
}

QCoro::Task<SettingsService::SaveFailure> writeSettings(QString path,
                                                        std::shared_ptr<SecureStore> store,
                                                        Settings settings) {
    co_await storePassword(store, settings.obsPassword);
    SettingsService::SaveFailure failure = keepUnreadableFileAside(path);
    if (!failure) {
        failure = atomic_file::write(path, settings_json::serialize(settings));
    }
    if (failure) {
        logSaveFailure(*failure);
    }
    co_return failure;
}

}  // namespace

SettingsService::SettingsService() : m_secureStore(SecureStore::platform()) {}

SettingsService::SettingsService(QString dataDir, std::shared_ptr<SecureStore> secureStore)
    : m_dataDir(std::move(dataDir)), m_secureStore(std::move(secureStore)) {}

QString SettingsService::settingsPath() const {
    return DataDir::join(m_dataDir ? *m_dataDir : DataDir::writable(),
                         QStringLiteral("settings.json"));
}

QCoro::Task<Settings> SettingsService::load() const {
    const QString path = settingsPath();
    const std::shared_ptr<SecureStore> store = m_secureStore;
    Settings settings;
    if (QFileInfo::exists(path)) {
        auto read = readSettingsFile(path);
        if (auto* loaded = std::get_if<Settings>(&read)) {
            settings = std::move(*loaded);
        } else {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("settings load failed: %1").arg(std::get<QString>(read));
        }
    }
    // The password lives in the secure store whatever the file holds; a password
    // in the file (written by older versions) counts only while the store has none.
    const SecureStore::Result stored = co_await store->read(obsPasswordKey());
    if (stored.status == SecureStore::Status::Ok) {
        settings.obsPassword = stored.value;
    }
    co_return settings;
}

QCoro::Task<SettingsService::SaveFailure> SettingsService::save(Settings settings) const {
    const QString path = QFileInfo(settingsPath()).absoluteFilePath();
    const std::shared_ptr<SecureStore> store = m_secureStore;
    // Named before the co_await: GCC 12 destroys a lambda argument built inside a
    // co_await expression twice.
    LatestValueWriter::Write write = [path, store, settings = std::move(settings)] {
        return writeSettings(path, store, settings);
    };
    co_return co_await LatestValueWriter::forTarget(path).submit(std::move(write));
}

}  // namespace varnek
