/*
 * Fixed tables that give each sound its file name, rank, guard time and tsunami level. easLevelOf
 * alone defines which sounds are tsunami warnings: isTsunamiWarning asks it, and isTsunamiSound
 * and fallbackGuardMs build on that answer, so a new warning level has to be added there.
 */
#include "services/sound/sound_id.h"

namespace varnek::sound_id {

// There is no default case, so a compiler can warn when a new sound lacks a name. The names must
// end in .wav, because SoundFiles::writeTone cuts off four characters.
QString fileName(SoundId sound) {
    switch (sound) {
        case SoundId::quakeInfo:
            return QStringLiteral("quake_info.wav");
        case SoundId::eewForecast:
            return QStringLiteral("eew_forecast.wav");
        case SoundId::eewAlert:
            return QStringLiteral("eew_alert.wav");
        case SoundId::eewUpdate:
            return QStringLiteral("eew_update.wav");
        case SoundId::eewCancel:
            return QStringLiteral("eew_cancel.wav");
        case SoundId::tsunamiAdvisory:
            return QStringLiteral("tsunami_advisory.wav");
        case SoundId::tsunamiWarning:
            return QStringLiteral("tsunami_warning.wav");
        case SoundId::tsunamiMajor:
            return QStringLiteral("tsunami_major.wav");
        case SoundId::tsunamiClear:
            return QStringLiteral("tsunami_clear.wav");
        case SoundId::shindo0:
            return QStringLiteral("shindo_0.wav");
        case SoundId::shindo1:
            return QStringLiteral("shindo_1.wav");
        case SoundId::shindo2:
            return QStringLiteral("shindo_2.wav");
        case SoundId::pga1:
            return QStringLiteral("pga_1.wav");
        case SoundId::pga2:
            return QStringLiteral("pga_2.wav");
    }
    return {};
}

// SoundPlayGuard refuses an equal or lower rank: during a forecast (2) an update (2) is refused
// and an alert (3) is allowed. AudioService::onTsunami also picks the strongest alert by these
// numbers, so the three warning levels must keep their order.
int priorityOf(SoundId sound) {
    switch (sound) {
        case SoundId::eewForecast:
        case SoundId::eewUpdate:
            return 2;
        case SoundId::eewAlert:
            return 3;
        case SoundId::eewCancel:
            return 4;
        case SoundId::tsunamiAdvisory:
            return 5;
        case SoundId::tsunamiWarning:
            return 6;
        case SoundId::tsunamiMajor:
            return 7;
        case SoundId::tsunamiClear:
            return 8;
        default:
            // Must stay above 0, the value SoundPlayGuard reports when nothing is held.
            return 1;
    }
}

qint64 fallbackGuardMs(SoundId sound) {
    // Tested before the switch, whose default would give these sounds only 3 seconds.
    if (isTsunamiWarning(sound)) {
        return 40'000;
    }
    switch (sound) {
        case SoundId::eewForecast:
        case SoundId::eewAlert:
        case SoundId::eewUpdate:
        case SoundId::eewCancel:
            return 15'000;
        default:
            return 3'000;
    }
}

bool isTsunamiWarning(SoundId sound) {
    return easLevelOf(sound).has_value();
}

bool isTsunamiSound(SoundId sound) {
    return isTsunamiWarning(sound) || sound == SoundId::tsunamiClear;
}

std::optional<TsunamiEasLevel> easLevelOf(SoundId sound) {
    switch (sound) {
        case SoundId::tsunamiAdvisory:
            return TsunamiEasLevel::advisory;
        case SoundId::tsunamiWarning:
            return TsunamiEasLevel::warning;
        case SoundId::tsunamiMajor:
            return TsunamiEasLevel::major;
        default:
            return std::nullopt;
    }
}

}  // namespace varnek::sound_id
