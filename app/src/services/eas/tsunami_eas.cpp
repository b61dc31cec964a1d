/*
 * Turns a tsunami bulletin into a playable warning tone. The area names, instant and level become
 * signal bits, which are doubled, rendered and packed as WAV, while the same area and rounded
 * moment form the key.
 */
#include "services/eas/tsunami_eas.h"

namespace varnek::tsunami_eas {

namespace {

// At 689 samples per bit the gap is 64 × 689 = 44,096 samples, just under one second.
constexpr int kSilentGapBits = 64;

int blockCountOf(TsunamiEasLevel level) {
    switch (level) {
        case TsunamiEasLevel::advisory:
            return 10;
        case TsunamiEasLevel::warning:
            return 12;
        case TsunamiEasLevel::major:
            return 15;
    }
    // Reached for a value outside the enumeration, which then counts as an advisory.
    return 10;
}

}  // namespace

eas_signal::EasBits repeatEasBits(const eas_signal::EasBits& bits) {
    if (bits.empty()) {
        return {};
    }
    // Copied first, so the last insert reads from bits and not from the vector it is growing.
    eas_signal::EasBits out = bits;
    out.insert(out.end(), kSilentGapBits, -1);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

TsunamiEasAudio buildTsunamiEasAudio(qint64 instantMs, TsunamiEasLevel level,
                                     const QStringList& areaNames) {
    const std::optional<QString> areaKey = eas_signal::easAreaKeyOf(areaNames);
    const eas_signal::EasBits code = eas_signal::easAreaCodeOf(areaNames);
    const auto moment = eas_signal::EasSignalMoment::fromJst(instantMs);
    const eas_signal::EasBits bits =
        repeatEasBits(eas_signal::easSignalBits(code, blockCountOf(level), moment));
    TsunamiEasAudio audio;
    audio.wav = eas_signal::encodeWav16(eas_signal::renderEasFsk(bits));
    audio.key = QStringLiteral("%1%2%3%4%5")
                    .arg(areaKey.value_or(QStringLiteral("all")))
                    .arg(moment.year)
                    .arg(moment.month, 2, 10, QLatin1Char('0'))
                    .arg(moment.day, 2, 10, QLatin1Char('0'))
                    .arg(moment.hour, 2, 10, QLatin1Char('0'));
    return audio;
}

}  // namespace varnek::tsunami_eas
