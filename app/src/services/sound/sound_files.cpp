/*
 * Turns a sound into the path of a playable file: a user's replacement, a cached copy of the
 * shipped WAV, or a tone built for a tsunami warning. Copies and tones take the same path: ensure
 * the folder, reuse a file of the right size, otherwise write it. Failures are logged and come
 * back as an empty result.
 */
#include "services/sound/sound_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "config/asset_paths.h"
#include "config/data_dir.h"
#include "services/eas/tsunami_eas.h"
#include "services/sound/private_cache.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSoundFiles, "varnek.sound.files")

constexpr int kKeptTones = 8;

QString shippedCopyFolder(const QString& cache) {
    return QDir(cache).filePath(QStringLiteral("varnek_sound"));
}

}  // namespace

SoundFolders SoundFolders::standard() {
    return {asset_paths::assetPath(QStringLiteral("sound")),
            DataDir::join(DataDir::bundled(), QStringLiteral("sound")),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

SoundFiles::SoundFiles(SoundFolders folders) : m_folders(std::move(folders)) {}

// Looks at the disk on each call, so a replacement added or removed while the program runs takes
// effect at the next lookup.
std::optional<QString> SoundFiles::replacement(SoundId sound) const {
    const QString path = QDir(m_folders.replacements).filePath(sound_id::fileName(sound));
    if (QFileInfo(path).isFile()) {
        return path;
    }
    return std::nullopt;
}

std::optional<QString> SoundFiles::shippedCopy(SoundId sound) {
    const auto found = m_shippedCopies.constFind(sound);
    // Tests whether the sound was tried, not whether it worked: a stored empty path is a
    // remembered failure and is returned without another attempt.
    if (found != m_shippedCopies.constEnd()) {
        return *found;
    }
    std::optional<QString> path = copyShipped(sound);
    m_shippedCopies.insert(sound, path);
    return path;
}

QString SoundFiles::toneFolder() const {
    return QDir(m_folders.cache).filePath(QStringLiteral("varnek_eas"));
}

std::optional<QString> SoundFiles::copyShipped(SoundId sound) const {
    const QString name = sound_id::fileName(sound);
    QFile asset(QDir(m_folders.shipped).filePath(name));
    if (!asset.open(QIODevice::ReadOnly)) {
        qCWarning(lcSoundFiles).noquote()
            << QStringLiteral("shipped sound %1 failed: %2").arg(name, asset.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = asset.readAll();
    const QString folder = shippedCopyFolder(m_folders.cache);
    if (const auto error = private_cache::ensureFolder(folder)) {
        qCWarning(lcSoundFiles).noquote() << QStringLiteral("sound cache failed: %1").arg(*error);
        return std::nullopt;
    }
    const QString target = QDir(folder).filePath(name);
    // For a missing file or a link the size is empty, which never equals a number, so both lead to
    // a write. A copy counts as current when its byte count matches.
    if (private_cache::regularFileSize(target) == bytes.size()) {
        return target;
    }
    if (const auto error = private_cache::writeFile(target, bytes)) {
        qCWarning(lcSoundFiles).noquote()
            << QStringLiteral("shipped sound %1 failed: %2").arg(name, *error);
        return std::nullopt;
    }
    return target;
}

// Static, so the caller has to supply the folder; toneFolder gives the one in the cache.
std::optional<QString> SoundFiles::writeTone(const QString& folder, SoundId sound, qint64 instantMs,
                                             const QStringList& areaNames) {
    // Only the tsunami advisory, warning and major sounds have a level; the all-clear and the rest
    // end here.
    const std::optional<TsunamiEasLevel> level = sound_id::easLevelOf(sound);
    if (!level) {
        return std::nullopt;
    }
    const TsunamiEasAudio tone = tsunami_eas::buildTsunamiEasAudio(instantMs, *level, areaNames);
    if (const auto error = private_cache::ensureFolder(folder)) {
        qCWarning(lcSoundFiles).noquote() << QStringLiteral("tone cache failed: %1").arg(*error);
        return std::nullopt;
    }
    QString stem = sound_id::fileName(sound);
    stem.chop(4);  // ".wav"
    // The tone's key is part of the name, so tones with different keys lie side by side:
    // tsunami_major.wav becomes tsunami_major_ plus the key and .wav.
    const QString target = QDir(folder).filePath(QStringLiteral("%1_%2.wav").arg(stem, tone.key));
    if (private_cache::regularFileSize(target) == tone.wav.size()) {
        return target;
    }
    if (const auto error = private_cache::writeFile(target, tone.wav)) {
        qCWarning(lcSoundFiles).noquote()
            << QStringLiteral("tone %1 failed: %2").arg(target, *error);
        return std::nullopt;
    }
    // Pruned after the write, so the new file is counted among those kept. A reused tone returns
    // earlier and prunes nothing, since it adds no file.
    private_cache::pruneWavs(folder, kKeptTones);
    return target;
}

}  // namespace varnek
