// The decisions of AudioService: which alert is due a sound, each sounded once.
#include <algorithm>
#include <cmath>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "services/sound/audio_service.h"

namespace varnek {

namespace {

// An early warning silent this long is forgotten.
constexpr qint64 kEewStateLifetimeMs = 30LL * 60 * 1000;
// A station tier that stays (or falls but stays sounding) repeats at most this often.
constexpr qint64 kStationCoolDownMs = 20'000;
// Warning regions must grow by more than this to sound the alert again.
constexpr qint64 kRegionGrowthForAlert = 2;

// Gives the largest finite reading of the chosen field, or nothing when no station has one. The
// isfinite test has to come before the value is stored: a NaN kept as best would make each later
// comparison false and hide real readings.
std::optional<double> highest(const QList<Station>& stations,
                              std::optional<double> Station::*field) {
    std::optional<double> best;
    for (const Station& station : stations) {
        const std::optional<double>& value = station.*field;
        if (value && std::isfinite(*value) && (!best || *value > *best)) {
            best = value;
        }
    }
    return best;
}

}  // namespace

// Decides from the event and the remembered state alone and stores nothing; onEew records the
// outcome. A cancellation is handled first, so its region count and report number play no part,
// and a second cancellation in a row is silent.
std::optional<SoundId> AudioService::eewSoundFor(const EarthquakeEvent& event,
                                                 const std::optional<EewSoundState>& given) {
    if (event.cancelled) {
        if (given && given->cancelled) {
            return std::nullopt;
        }
        return SoundId::eewCancel;
    }
    // A live report after a cancellation is judged like the first report of an event, so it sounds
    // whatever its report number is.
    const std::optional<EewSoundState> state = (given && given->cancelled) ? std::nullopt : given;
    if (!state) {
        return event.isWarningEew() ? SoundId::eewAlert : SoundId::eewForecast;
    }
    if (event.isWarningEew()) {
        if (!state->warned) {
            return SoundId::eewAlert;
        }
        // The growth is measured from the count that onEew stores when an alert sounds, not from
        // the previous report, so slow growth adds up. After an alert with 3 regions, a report
        // with 5 is no new alert (2 is not above 2), while one with 6 is.
        if (state->alertRegionCount &&
            event.warnRegionCount - *state->alertRegionCount > kRegionGrowthForAlert) {
            return SoundId::eewAlert;
        }
    }
    // Also reached by a warning that raised no new alert. A repeated or older report number falls
    // through to silence.
    if (event.reportNum > state->reportNum) {
        return SoundId::eewUpdate;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<SoundId>> AudioService::onEew(EarthquakeEvent event) {
    const qint64 now = m_clock.monotonicMs();
    // Expired entries go before the lookup below, so an event that returns after more than 30
    // minutes is treated as new.
    m_eewStates.removeIf([now](const auto& entry) {
        return now - entry.value().changedMonotonicMs > kEewStateLifetimeMs;
    });
    std::optional<EewSoundState> state;
    if (const auto found = m_eewStates.constFind(event.id); found != m_eewStates.constEnd()) {
        // A cancelled state is passed on only to another cancellation. For a live report the state
        // stays empty, so the old warned flag, region count and report number are not carried into
        // the new base.
        if (!found->cancelled || event.cancelled) {
            state = *found;
        }
    }
    const std::optional<SoundId> sound = eewSoundFor(event, state);
    if (!sound) {
        // A silent report still renews the time of the state, so an event that keeps reporting
        // without change does not expire and sound again as new.
        if (state) {
            m_eewStates.insert(event.id, state->copyWith(now));
        }
        co_return std::nullopt;
    }
    const EewSoundState base = state.value_or(EewSoundState{.reportNum = event.reportNum});
    const bool cancel = *sound == SoundId::eewCancel;
    const bool alert = *sound == SoundId::eewAlert;
    EewSoundState::Changes changes;
    // The stored number never falls. If report 3 arrives after report 5 and raises an alert, 5
    // stays stored, and a late report 4 brings no update sound.
    changes.reportNum = cancel ? base.reportNum : std::max(base.reportNum, event.reportNum);
    // Once set, the flag survives later reports until a cancellation. A warning that drops to a
    // forecast and comes back therefore does not alert again for that reason alone.
    changes.warned = !cancel && (base.warned || alert);
    if (alert) {
        changes.alertRegionCount = std::optional<qint64>(event.warnRegionCount);
    }
    changes.cancelled = cancel;
    // Stored before the sound resolves, so a second report meanwhile sees it.
    m_eewStates.insert(event.id, base.copyWith(now, changes));
    co_await play(*sound);
    co_return sound;
}

QCoro::Task<bool> AudioService::onQuakeInfo(EarthquakeEvent event, double threshold) {
    // A non-finite estimate is no estimate.
    const double estimate = event.maxEstimatedIntensity.value_or(0.0);
    // Rounds before comparing: 2.5 becomes 3 and meets a threshold of 3, while 2.4 becomes 2 and
    // does not. A missing estimate counts as 0.
    const double rounded = std::isfinite(estimate) ? std::round(estimate) : 0.0;
    if (rounded < threshold) {
        co_return false;
    }
    // The key is added only after the threshold test, so a report that was too weak uses up no key
    // and can still sound if its estimate is raised under the same number.
    if (!m_quakeInfoKeys.add(QStringLiteral("%1_%2").arg(event.id).arg(event.reportNum))) {
        co_return false;
    }
    co_await play(SoundId::quakeInfo);
    co_return true;
}

// Gives the index of the last threshold reached, or -1 for none or for an unusable value. The
// thresholds should ascend, since the loop does not stop at a miss: with 1, 3 and 5 a value of 4
// gives tier 1.
int AudioService::tierOf(std::optional<double> value, const std::vector<double>& thresholds) {
    if (!value || !std::isfinite(*value)) {
        return -1;
    }
    int tier = -1;
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        if (*value >= thresholds[i]) {
            tier = static_cast<int>(i);
        }
    }
    return tier;
}

// With no recorded time there is nothing to wait for. The limit is inclusive: a repeat is due at
// exactly 20,000 ms.
bool AudioService::cooledDown(const std::optional<qint64>& lastMonotonicMs) const {
    return !lastMonotonicMs || m_clock.monotonicMs() - *lastMonotonicMs >= kStationCoolDownMs;
}

// Shindo and acceleration are judged apart, each with its own last tier and time, so one call can
// start two sounds. A tier in the result means that its sound was requested, not that it was
// heard.
StationSoundResult AudioService::onStations(const QList<Station>& stations,
                                            const std::vector<double>& pgaThresholds,
                                            const std::vector<double>& shindoThresholds) {
    // Indexed by tier. The lookup caps the index at 2, so tiers from a longer threshold list share
    // the last sound.
    static constexpr SoundId kShindoSounds[] = {SoundId::shindo0, SoundId::shindo1,
                                                SoundId::shindo2};
    StationSoundResult result;
    const qint64 now = m_clock.monotonicMs();

    const int shindoTier = tierOf(highest(stations, &Station::shindo), shindoThresholds);
    // Falling below the lowest threshold clears tier and time together, so the next shaking sounds
    // at once instead of waiting out the cool-down.
    if (shindoTier < 0) {
        m_lastShindoTier = -1;
        m_lastShindoMonotonicMs.reset();
    } else if (shindoTier > m_lastShindoTier || cooledDown(m_lastShindoMonotonicMs)) {
        // The tier is stored only when it sounds. After tier 2, a dip to 1 and a return to 2
        // within 20 seconds are both silent; if the dip lasts past the cool-down, tier 1 sounds
        // and a return to 2 counts as a rise.
        m_lastShindoTier = shindoTier;
        m_lastShindoMonotonicMs = now;
        // Not waited for: the guard settles it against the acceleration sound.
        startUnawaited(QStringLiteral("shaking sound"),
                       play(kShindoSounds[std::min(shindoTier, 2)]));
        result.shindoTier = shindoTier;
    }

    const int pgaTier = tierOf(highest(stations, &Station::pga), pgaThresholds);
    if (pgaTier < 0) {
        m_lastPgaTier = -1;
        m_lastPgaMonotonicMs.reset();
    } else if (m_lastPgaTier < pgaTier || cooledDown(m_lastPgaMonotonicMs)) {
        m_lastPgaTier = pgaTier;
        m_lastPgaMonotonicMs = now;
        startUnawaited(QStringLiteral("acceleration sound"),
                       play(pgaTier == 0 ? SoundId::pga1 : SoundId::pga2));
        result.pgaTier = pgaTier;
    }
    return result;
}

// The order of the tests matters: a text that holds both a major and an advisory word must come
// out as major. Text that matches neither group counts as a warning.
SoundId AudioService::tsunamiSoundFor(const TsunamiAlert& alert) {
    const QString text = alert.level + alert.headline;
    if (text.contains(QStringLiteral("大津波")) || text.contains(QStringLiteral("大海啸"))) {
        return SoundId::tsunamiMajor;
    }
    if (text.contains(QStringLiteral("注意")) || text.contains(QStringLiteral("Watch")) ||
        text.contains(QStringLiteral("信息"))) {
        return SoundId::tsunamiAdvisory;
    }
    return SoundId::tsunamiWarning;
}

// The headline is part of the key, so a reworded alert of the same event counts as added and
// sounds again.
QString AudioService::tsunamiKey(const TsunamiAlert& alert) {
    return alert.eventId + QLatin1Char('|') + alert.headline;
}

TsunamiDiff AudioService::tsunamiDiff(const QList<TsunamiAlert>& previous,
                                      const QList<TsunamiAlert>& current) {
    const auto warningKeys = [](const QList<TsunamiAlert>& alerts) {
        QSet<QString> keys;
        for (const TsunamiAlert& alert : alerts) {
            if (!alert.cancelled && alert.hasWarning()) {
                keys.insert(tsunamiKey(alert));
            }
        }
        return keys;
    };
    const QSet<QString> previousKeys = warningKeys(previous);
    TsunamiDiff diff;
    for (const TsunamiAlert& alert : current) {
        if (!alert.cancelled && alert.hasWarning() && !previousKeys.contains(tsunamiKey(alert))) {
            diff.added.append(alert);
        }
    }
    // Needs an earlier warning, so a first list without warnings brings no all-clear.
    diff.allGone = !previousKeys.isEmpty() && warningKeys(current).isEmpty();
    return diff;
}

QCoro::Task<std::optional<TsunamiSoundResult>> AudioService::onTsunami(QList<TsunamiAlert> alerts) {
    const TsunamiDiff diff = tsunamiDiff(m_previousTsunami, alerts);
    // Replaced after the comparison but before play can suspend, so a list that arrives during the
    // sound is compared with this one.
    m_previousTsunami = alerts;
    if (diff.allGone) {
        co_await play(SoundId::tsunamiClear);
        co_return TsunamiSoundResult{SoundId::tsunamiClear, std::nullopt};
    }
    if (diff.added.isEmpty()) {
        co_return std::nullopt;
    }
    // Major above warning above advisory; the first listed on a tie.
    const auto strength = [](SoundId sound) { return priorityOf(sound); };
    const TsunamiAlert* strongest = &diff.added.front();
    // The strict comparison keeps the earlier alert on a tie. The pointer stays valid because diff
    // is const and lives as long as the coroutine.
    for (const TsunamiAlert& alert : diff.added) {
        if (strength(tsunamiSoundFor(alert)) > strength(tsunamiSoundFor(*strongest))) {
            strongest = &alert;
        }
    }
    const TsunamiSoundResult result{tsunamiSoundFor(*strongest), *strongest};
    co_await play(result.sound, result.alert);
    co_return result;
}

}  // namespace varnek
