#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/earthquake_event.h"
#include "models/station.h"
#include "models/tsunami_alert.h"
#include "services/sound/alert_sound_state.h"
#include "services/sound/sound_exclusive_window.h"
#include "services/sound/sound_files.h"
#include "services/sound/sound_id.h"
#include "services/sound/sound_play_guard.h"

namespace varnek {

class Clock;
class SoundOutput;

// The program's one alert-sound player. It decides which alert deserves a
// sound, and arbitrates between sounds: one plays at a time, a lesser sound
// never cuts off a more important one, and a tsunami warning holds the output
// for its whole length. Speech asks how long to wait for the current sound.
class AudioService : public QObject {
    Q_OBJECT
public:
    // Copies the shipped sounds into the cache folder and hands them to the
    // output to keep decoded, so an alert never waits for a copy or a decode.
    AudioService(Clock& clock, std::unique_ptr<SoundOutput> output, SoundFolders folders,
                 QObject* parent = nullptr);
    ~AudioService() override;

    // The sound switch; tests of a sound play whatever it says.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Completes when the sound has been set off or dropped.
    QCoro::Task<void> play(SoundId sound, std::optional<TsunamiAlert> tsunami = std::nullopt);
    // A sound test: plays unless a sound of priority 2 or more is guarded;
    // never occupies the guard nor touches the exclusive window.
    QCoro::Task<void> test(SoundId sound);
    QCoro::Task<void> playTsunamiDrill(TsunamiAlert alert);

    bool exclusive() { return m_exclusiveWindow.active(); }
    SoundExclusiveWindow& exclusiveWindow() { return m_exclusiveWindow; }
    qint64 playGuardRemainingMs() const { return m_guard.remainingMs(); }
    // Closes the window and clears the guard; stops no sound.
    void dispose();

    SoundOutput& output() { return *m_output; }

    static int priorityOf(SoundId sound) { return sound_id::priorityOf(sound); }
    // The instant a tone encodes: reportedAt, else the issue time read as UTC
    // ("Z"), with its offset, or as Japan time without a zone; else now.
    static qint64 tsunamiInstant(const TsunamiAlert* alert, qint64 nowMs);

    // Decisions: each sounds a change once and ends in play.
    QCoro::Task<std::optional<SoundId>> onEew(EarthquakeEvent event);
    QCoro::Task<bool> onQuakeInfo(EarthquakeEvent event, double threshold);
    StationSoundResult onStations(const QList<Station>& stations,
                                  const std::vector<double>& pgaThresholds,
                                  const std::vector<double>& shindoThresholds);
    QCoro::Task<std::optional<TsunamiSoundResult>> onTsunami(QList<TsunamiAlert> alerts);

    static std::optional<SoundId> eewSoundFor(const EarthquakeEvent& event,
                                              const std::optional<EewSoundState>& state);
    static int tierOf(std::optional<double> value, const std::vector<double>& thresholds);
    static SoundId tsunamiSoundFor(const TsunamiAlert& alert);
    static QString tsunamiKey(const TsunamiAlert& alert);
    static TsunamiDiff tsunamiDiff(const QList<TsunamiAlert>& previous,
                                   const QList<TsunamiAlert>& current);

private:
    QCoro::Task<void> playSound(SoundId sound, std::optional<TsunamiAlert> tsunami, bool isTest);
    QCoro::Task<std::optional<QString>> resolve(SoundId sound,
                                                const std::optional<TsunamiAlert>& tsunami);
    void playFile(const QString& path, bool stopFirst);
    qint64 guardLengthMs(SoundId sound, const QString& path);
    qint64 exclusiveLengthMs(const QString& path);
    // The file's length, read once per path: an alert never waits for a file read twice.
    std::optional<qint64> lengthMsOf(const QString& path);
    bool cooledDown(const std::optional<qint64>& lastMonotonicMs) const;

    Clock& m_clock;
    std::unique_ptr<SoundOutput> m_output;
    SoundFiles m_files;
    SoundPlayGuard m_guard;
    SoundExclusiveWindow m_exclusiveWindow;
    QHash<QString, std::optional<qint64>> m_lengthsMs;
    bool m_enabled = true;

    QHash<QString, EewSoundState> m_eewStates;
    BoundedSeen m_quakeInfoKeys;
    QList<TsunamiAlert> m_previousTsunami;
    int m_lastShindoTier = -1;
    std::optional<qint64> m_lastShindoMonotonicMs;
    int m_lastPgaTier = -1;
    std::optional<qint64> m_lastPgaMonotonicMs;
};

}  // namespace varnek
