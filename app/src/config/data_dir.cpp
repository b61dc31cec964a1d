/*
 * Picks the writable data folder by trying the override, then the folder beside the executable,
 * then a per-user or temporary fallback. writable() passes the process environment to resolve()
 * once and keeps the answer, so later changes to the variables have no effect. resolve() itself
 * depends only on the Environment it is given and on the file system.
 */
#include "config/data_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace varnek {

namespace {

bool makeFolder(const QString& folder) {
    // mkpath creates missing parents and also succeeds when the folder already exists, so repeated
    // calls do no harm.
    return QDir().mkpath(folder);
}

}  // namespace

DataDir::Environment DataDir::Environment::current() {
    return Environment{
        .dataDirOverride = qEnvironmentVariable("VARNEK_DATA_DIR"),
        .appData = qEnvironmentVariable("APPDATA"),
        .home = qEnvironmentVariable("HOME"),
        .executableDir = QCoreApplication::applicationDirPath(),
        .tempDir = QDir::tempPath(),
    };
}

QCoro::Task<void> DataDir::initialize() {
    writable();
    co_return;
}

QString DataDir::writable() {
    // Resolution is synchronous and runs on the UI thread, so a plain cache will do.
    static const QString cached = resolve(Environment::current());
    return cached;
}

QString DataDir::bundled() {
    return join(QCoreApplication::applicationDirPath(), QStringLiteral("data"));
}

QString DataDir::resolve(const Environment& environment) {
    if (!environment.dataDirOverride.isEmpty()) {
        const QString candidate = join(environment.dataDirOverride, QStringLiteral("data"));
        // An override that cannot be created is passed over, and resolution goes on as if it were
        // unset.
        if (makeFolder(candidate)) {
            return candidate;
        }
    }
    QString candidate = join(environment.executableDir, QStringLiteral("data"));
    if (!isWritable(candidate)) {
        candidate = fallbackDir(environment);
    }
    // A folder that cannot be created is still answered: its users find out when they write.
    makeFolder(candidate);
    return candidate;
}

QString DataDir::join(const QString& folder, const QString& name) {
    return folder + QDir::separator() + name;
}

bool DataDir::isWritable(const QString& folder) {
    if (!makeFolder(folder)) {
        return false;
    }
    QFile probe(join(folder, QStringLiteral(".write_probe")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // QFile buffers the two bytes, so a full disk may show only when close() flushes them; that is
    // why the error is checked after closing.
    const bool written = probe.write("ok") == 2;
    probe.close();
    return written && probe.error() == QFileDevice::NoError && probe.remove();
}

QString DataDir::fallbackDir(const Environment& environment) {
    if (!environment.appData.isEmpty()) {
        return join(join(environment.appData, QStringLiteral("Varnek")), QStringLiteral("data"));
    }
    if (!environment.home.isEmpty()) {
        // Reached only when APPDATA is empty. A HOME of /home/user gives
        // /home/user/.local/share/varnek/data.
        QString folder = environment.home;
        for (const char* part : {".local", "share", "varnek", "data"}) {
            folder = join(folder, QString::fromLatin1(part));
        }
        return folder;
    }
    return join(environment.tempDir, QStringLiteral("varnek_data"));
}

}  // namespace varnek
