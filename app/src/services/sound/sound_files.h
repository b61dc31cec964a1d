#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "services/sound/sound_id.h"

namespace varnek {

// Where the sound files come from and go.
struct SoundFolders {
    QString shipped;       // the shipped WAVs, assets/sound beside the executable
    QString replacements;  // the user's replacements, data/sound beside the executable
    QString cache;         // the user's cache folder; holds varnek_sound and varnek_eas

    static SoundFolders standard();
};

// Finds the file to play for a sound: a user's replacement, a generated
// warning tone, or the shipped sound copied into the cache folder.
class SoundFiles {
public:
    explicit SoundFiles(SoundFolders folders);

    // The replacement file of the sound when one exists.
    std::optional<QString> replacement(SoundId sound) const;
    // The cached copy of the shipped sound, made at most once per run; a
    // failure is remembered and the sound stays silent.
    std::optional<QString> shippedCopy(SoundId sound);
    // The folder of the generated tones.
    QString toneFolder() const;

    // Builds the tone for a tsunami warning sound and keeps it in folder (the
    // newest 8 stay); nothing on any failure. Touches no member, so it can run
    // on a worker.
    static std::optional<QString> writeTone(const QString& folder, SoundId sound, qint64 instantMs,
                                            const QStringList& areaNames);

private:
    std::optional<QString> copyShipped(SoundId sound) const;

    SoundFolders m_folders;
    QHash<SoundId, std::optional<QString>> m_shippedCopies;
};

}  // namespace varnek
