/*
 * Chooses a file for each alert sound and decides whether it may play now. play and test both lead
 * to playSound, which has resolve find or build the file and then consults two shared timers: the
 * exclusive window, which shuts out other sounds during a tsunami warning, and the guard, which
 * weighs priorities while a sound lasts. Both are set from the file's length, cached per path.
 * resolve can suspend, so the code after it checks that the service is still alive before it
 * touches a member.
 */
#include "services/sound/audio_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <qcoro/qcorofuture.h>

#include "async/alive_guard.h"
#include "async/worker_pool.h"
#include "clock/clock.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/wav_pcm.h"

namespace varnek {

namespace {

constexpr qint64 kGuardTailMs = 300;
constexpr qint64 kFallbackExclusiveMs = 40'000;
constexpr qint64 kJstOffsetMs = 9LL * 3600 * 1000;
// A test plays only while nothing of priority 2 or more is guarded.
constexpr int kTestBlockingPriority = 2;

}  // namespace

AudioService::AudioService(Clock& clock, std::unique_ptr<SoundOutput> output, SoundFolders folders,
                           QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_output(std::move(output)),
      m_files(std::move(folders)),
      m_guard(clock),
      m_exclusiveWindow(clock) {
    for (const SoundId sound : sound_id::kAll) {
        if (const std::optional<QString> path = m_files.shippedCopy(sound)) {
            m_output->preload(*path);
        }
    }
}

AudioService::~AudioService() = default;

// The sound switch is checked here and not in playSound, which is how a test gets past it. A
// tsunami drill comes through here and so obeys the switch.
QCoro::Task<void> AudioService::play(SoundId sound, std::optional<TsunamiAlert> tsunami) {
    if (!m_enabled) {
        co_return;
    }
    co_await playSound(sound, std::move(tsunami), false);
}

QCoro::Task<void> AudioService::test(SoundId sound) {
    co_await playSound(sound, std::nullopt, true);
}

QCoro::Task<void> AudioService::playTsunamiDrill(TsunamiAlert alert) {
    // Chosen in a statement of its own, because the alert is moved in the next call and the order
    // in which arguments are evaluated is not fixed.
    const SoundId sound = tsunamiSoundFor(alert);
    co_await play(sound, std::move(alert));
}

void AudioService::dispose() {
    m_exclusiveWindow.reset();
    m_guard.clear();
}

qint64 AudioService::tsunamiInstant(const TsunamiAlert* alert, qint64 nowMs) {
    if (alert == nullptr) {
        return nowMs;
    }
    if (alert->reportedAt) {
        return alert->reportedAt->toMSecsSinceEpoch();
    }
    static const QRegularExpression issuePattern(
        QStringLiteral(R"((\d{4})[/-](\d{1,2})[/-](\d{1,2})[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)"));
    static const QRegularExpression offsetPattern(QStringLiteral(R"(([+-])(\d{2}):?(\d{2})$)"));
    const QString text = alert->issueTime.trimmed();
    const QRegularExpressionMatch match = issuePattern.match(text);
    if (text.isEmpty() || !match.hasMatch()) {
        return nowMs;
    }
    // A group that did not take part in the match, such as absent seconds, yields an empty text
    // and so 0.
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDateTime digits(QDate(number(1), number(2), number(3)),
                           QTime(number(4), number(5), number(6)), Qt::UTC);
    // The pattern checks only the number of digits, so month 13 matches and is caught here.
    if (!digits.isValid()) {
        return nowMs;
    }
    const qint64 digitsMs = digits.toMSecsSinceEpoch();
    if (text.endsWith(QLatin1Char('Z'))) {
        return digitsMs;
    }
    // Digits followed by an offset are local time at that offset.
    const QRegularExpressionMatch offset = offsetPattern.match(text);
    // Local time ahead of UTC has its offset subtracted: 16:10+09:00 less 540 minutes is 07:10
    // UTC. A minus sign adds the offset instead. Without any zone, 16:10 also becomes 07:10 UTC
    // through the fixed nine hours below.
    if (offset.hasMatch()) {
        const qint64 offsetMs =
            (offset.captured(2).toLongLong() * 60 + offset.captured(3).toLongLong()) * 60'000;
        return offset.captured(1) == QLatin1String("-") ? digitsMs + offsetMs : digitsMs - offsetMs;
    }
    return digitsMs - kJstOffsetMs;
}

QCoro::Task<void> AudioService::playSound(SoundId sound, std::optional<TsunamiAlert> tsunami,
                                          bool isTest) {
    const bool tsunamiSound = sound_id::isTsunamiSound(sound);
    if (!tsunamiSound && m_exclusiveWindow.active()) {
        co_return;
    }
    const AliveGuard alive(this);
    const std::optional<QString> path = co_await resolve(sound, tsunami);
    // The alive check must come first, as the service may have gone during the wait and everything
    // below uses its members.
    if (!alive || !path) {
        co_return;
    }
    // Resolving may have waited for a tone, and a tsunami warning may have started meanwhile.
    if (!tsunamiSound && m_exclusiveWindow.active()) {
        co_return;
    }
    // Read before occupy changes the guard, since it also tells the output whether to stop an
    // earlier sound first.
    const bool guardActive = m_guard.active();
    if (isTest) {
        if (!guardActive || m_guard.priority() < kTestBlockingPriority) {
            playFile(*path, guardActive);
        }
        co_return;
    }
    const int priority = priorityOf(sound);
    // Tsunami sounds skip the priority check here just as they skip the exclusive window above, so
    // they can interrupt a guarded sound.
    if (guardActive && !tsunamiSound && !m_guard.allows(priority)) {
        co_return;
    }
    m_guard.occupy(priority, guardLengthMs(sound, *path));
    playFile(*path, guardActive);
    // A warning opens the window for its own length and the all-clear closes it at once; other
    // sounds leave it as it is.
    if (sound_id::isTsunamiWarning(sound)) {
        m_exclusiveWindow.start(exclusiveLengthMs(*path));
    } else if (sound == SoundId::tsunamiClear) {
        m_exclusiveWindow.reset();
    }
}

// Looks for a replacement file first, then for a tsunami warning builds a tone with the instant
// and regions, and otherwise uses the shipped copy. A tone that could not be written also falls
// back to the shipped copy, so the warning still has a file to try.
QCoro::Task<std::optional<QString>> AudioService::resolve(
    SoundId sound, const std::optional<TsunamiAlert>& tsunami) {
    if (std::optional<QString> replacement = m_files.replacement(sound)) {
        co_return replacement;
    }
    if (sound_id::isTsunamiWarning(sound)) {
        const qint64 instant = tsunamiInstant(tsunami ? &*tsunami : nullptr, m_clock.nowMs());
        const QStringList areas = tsunami ? tsunami->regions : QStringList{};
        // The worker gets all its inputs as arguments and no pointer to the service. Only this
        // coroutine returns to members, for the shipped copy, hence the check after the wait.
        const AliveGuard alive(this);
        // Building 46 s of tone takes a while: keep it off the UI loop.
        const std::optional<QString> tone = co_await QtConcurrent::run(
            &worker::pool(), &SoundFiles::writeTone, m_files.toneFolder(), sound, instant, areas);
        if (!alive) {
            co_return std::nullopt;
        }
        if (tone) {
            co_return tone;
        }
    }
    co_return m_files.shippedCopy(sound);
}

void AudioService::playFile(const QString& path, bool stopFirst) {
    if (!QFileInfo::exists(path)) {
        return;
    }
    m_output->start(path, stopFirst);
}

std::optional<qint64> AudioService::lengthMsOf(const QString& path) {
    const auto known = m_lengthsMs.constFind(path);
    if (known != m_lengthsMs.constEnd()) {
        return *known;
    }
    const std::optional<double> seconds = wav_pcm::seconds(path);
    const std::optional<qint64> lengthMs =
        seconds ? std::optional(static_cast<qint64>(std::round(*seconds * 1000.0))) : std::nullopt;
    // A failed reading is stored as none too, so a file without a readable length is not opened
    // again for each alert.
    m_lengthsMs.insert(path, lengthMs);
    return lengthMs;
}

// A sound of 2 s is guarded for 2300 ms, the tail included. When the length is unknown, the
// fallback depends on the sound.
qint64 AudioService::guardLengthMs(SoundId sound, const QString& path) {
    if (const std::optional<qint64> length = lengthMsOf(path)) {
        return *length + kGuardTailMs;
    }
    return sound_id::fallbackGuardMs(sound);
}

// Same sum as for the guard, but an unknown length gives one fixed 40 s whatever the sound.
qint64 AudioService::exclusiveLengthMs(const QString& path) {
    if (const std::optional<qint64> length = lengthMsOf(path)) {
        return *length + kGuardTailMs;
    }
    return kFallbackExclusiveMs;
}

}  // namespace varnek
