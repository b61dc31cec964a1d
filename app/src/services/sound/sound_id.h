#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

#include "services/eas/tsunami_eas.h"

namespace varnek {

// The fourteen alert sounds, in this order.
enum class SoundId {
    quakeInfo,
    eewForecast,
    eewAlert,
    eewUpdate,
    eewCancel,
    tsunamiAdvisory,
    tsunamiWarning,
    tsunamiMajor,
    tsunamiClear,
    shindo0,
    shindo1,
    shindo2,
    pga1,
    pga2,
};

namespace sound_id {

inline constexpr std::array<SoundId, 14> kAll{
    SoundId::quakeInfo,      SoundId::eewForecast,  SoundId::eewAlert,
    SoundId::eewUpdate,      SoundId::eewCancel,    SoundId::tsunamiAdvisory,
    SoundId::tsunamiWarning, SoundId::tsunamiMajor, SoundId::tsunamiClear,
    SoundId::shindo0,        SoundId::shindo1,      SoundId::shindo2,
    SoundId::pga1,           SoundId::pga2};

// The shipped asset's and a user replacement's file name, "eew_alert.wav".
QString fileName(SoundId sound);
// 1 reports and station tiers, 2 forecast and update, 3 alert, 4 cancel,
// 5-7 the tsunami levels, 8 the all-clear.
int priorityOf(SoundId sound);
// How long the guard holds a sound whose WAV length cannot be read.
qint64 fallbackGuardMs(SoundId sound);
// Advisory, warning and major: they open the exclusive window.
bool isTsunamiWarning(SoundId sound);
// The three warnings and the all-clear: never held back by guard or window.
bool isTsunamiSound(SoundId sound);
// The level of the generated tone of a tsunami warning sound.
std::optional<TsunamiEasLevel> easLevelOf(SoundId sound);

}  // namespace sound_id
}  // namespace varnek
