/*
 * Builds the emergency warning signal as a list of bits, renders the bits as two-tone audio and
 * packs samples into a WAV file. The caller turns a time into a moment and area names into a
 * 12-bit code, combines both into repeated blocks, and passes the bits on to the renderer and its
 * samples to the encoder. The stages share only constants and the area tables, and each can be
 * used alone.
 */
#include "services/eas/eas_signal.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "services/eas/eas_area_codes.h"

namespace varnek::eas_signal {

namespace {

constexpr char kFixedCode[] = "1111000110010010";
constexpr qint64 kJstOffsetMs = 9LL * 3600 * 1000;

// Indexed by |year - 1985| mod 10.
constexpr const char* kYearBits[10] = {"10101", "01101", "11101", "00011", "10011",
                                       "01011", "10001", "01001", "11001", "00101"};
constexpr const char* kHourBits[24] = {"00011", "10011", "01011", "11011", "00111", "10111",
                                       "01111", "11111", "00001", "10001", "01001", "11001",
                                       "00101", "10101", "01101", "11101", "00010", "10010",
                                       "01010", "11010", "00110", "10110", "01110", "11110"};

constexpr double kMarkHz = 1024.0;
constexpr double kSpaceHz = 640.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Two milliseconds of samples, but at most a quarter of a bit, so that the fades of 2 * kGlide at
// both ends of one bit cannot overlap.
constexpr int kGlide = std::clamp(static_cast<int>(kSampleRate * 0.002), 1, kSamplesPerBit / 4);
constexpr int kEdge = static_cast<int>(kSampleRate * 0.01);
constexpr int kFinalRamp = std::min(kEdge, 100);

void append(EasBits& bits, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        bits.push_back(*c == '1' ? 1 : 0);
    }
}

void append(EasBits& bits, const EasBits& more) {
    bits.insert(bits.end(), more.begin(), more.end());
}

// The five low bits of value, most significant first.
EasBits bits5(int value) {
    EasBits out;
    for (int shift = 4; shift >= 0; --shift) {
        out.push_back((value >> shift) & 1);
    }
    return out;
}

// Least significant bit first, so the value is bit-reversed before bits5.
int reversed5(int value) {
    int out = 0;
    for (int i = 0; i < 5; ++i) {
        out = (out << 1) | ((value >> i) & 1);
    }
    return out;
}

// Framing brings the 12 code bits to 16, the length of the other two chunks. Any other code length
// is refused, as it would shift everything sent after it.
EasBits areaChunk(const EasBits& areaCode) {
    if (areaCode.size() != 12) {
        throw EasArgumentError("area", QStringLiteral("地域区分符号必须是 12 bit"));
    }
    EasBits out{1, 0};
    append(out, areaCode);
    append(out, EasBits{0, 0});
    return out;
}

EasBits monthDayChunk(const EasSignalMoment& moment) {
    const int month = std::clamp(moment.month, 1, 12);
    const int day = std::clamp(moment.day, 1, 31);
    EasBits out{0, 1, 0};
    append(out, bits5(reversed5(day)));
    out.push_back(moment.dayKept ? 0 : 1);
    // Four month bits, least significant first, then a 1.
    append(out, bits5(reversed5(month) | 1));
    append(out, EasBits{0, 0});
    return out;
}

EasBits yearHourChunk(const EasSignalMoment& moment) {
    // The clamp keeps the index inside the 24-entry table.
    const int hour = std::clamp(moment.hour, 0, 23);
    EasBits out{0, 1, 1};
    append(out, kHourBits[hour]);
    out.push_back(moment.hourKept ? 0 : 1);
    // The absolute value keeps the index from 0 to 9 for years before 1985 too. 2024 is 39 years
    // on and uses entry 9; 2025 starts again at entry 0.
    append(out, kYearBits[std::abs(moment.year - 1985) % 10]);
    append(out, EasBits{0, 0});
    return out;
}

// A value other than 0 or 1 means silence, which the renderer recognises by the frequency 0.
double frequencyOf(int bit) {
    if (bit == 1) {
        return kMarkHz;
    }
    return bit == 0 ? kSpaceHz : 0.0;
}

// Rises from 0 to 1 with a flat slope at both ends, so a fade starts and stops without a kink.
double smoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

struct AreaPattern {
    QString keyword;
    QString key;
};

const std::vector<AreaPattern>& areaPatterns() {
    static const std::vector<AreaPattern> patterns = [] {
        std::vector<AreaPattern> list;
        for (const auto* table : {&eas_area_codes::prefectures(), &eas_area_codes::wideAreas()}) {
            for (const auto& area : *table) {
                for (const QString& keyword : area.keywords) {
                    list.push_back({keyword, QString::fromLatin1(area.key)});
                }
            }
        }
        // Longer keywords come first so that a short one contained in a longer one cannot win over
        // it. The stable sort keeps table order among equal lengths, which puts prefectures before
        // wide areas.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.keyword.size() > b.keyword.size();
        });
        return list;
    }();
    return patterns;
}

}  // namespace

// what() carries "name: message" as UTF-8, while the two parts are also kept separately.
EasArgumentError::EasArgumentError(const char* name, const QString& message)
    : std::invalid_argument(
          QStringLiteral("%1: %2").arg(QLatin1String(name), message).toStdString()),
      m_name(QString::fromLatin1(name)),
      m_message(message) {}

// Adding the nine hours and reading the result as UTC gives Japanese wall-clock fields whatever
// the machine's time zone. In the first ten minutes of an hour the moment moves back an hour, and
// in the last ten it moves forward. 00:05 on 1 March 2024 becomes 29 February, 23時, with both the
// day and the hour marked as moved.
EasSignalMoment EasSignalMoment::fromJst(qint64 epochMs) {
    QDateTime jst = QDateTime::fromMSecsSinceEpoch(epochMs + kJstOffsetMs, Qt::UTC);
    const int minute = jst.time().minute();
    const int hour = jst.time().hour();
    EasSignalMoment moment;
    if (minute < 10) {
        jst = jst.addSecs(-3600);
        // Tested on the hour before the shift: only 00:0x going back, or 23:5x going forward,
        // crosses midnight.
        moment.dayKept = hour != 0;
        moment.hourKept = false;
    } else if (minute >= 50) {
        jst = jst.addSecs(3600);
        moment.dayKept = hour != 23;
        moment.hourKept = false;
    }
    moment.year = jst.date().year();
    moment.month = jst.date().month();
    moment.day = jst.date().day();
    moment.hour = jst.time().hour();
    return moment;
}

QString EasSignalMoment::toString() const {
    QString text = QStringLiteral("%1-%2-%3 %4時")
                       .arg(year)
                       .arg(month, 2, 10, QLatin1Char('0'))
                       .arg(day, 2, 10, QLatin1Char('0'))
                       .arg(hour, 2, 10, QLatin1Char('0'));
    if (!dayKept) {
        text += QStringLiteral("(日已挪)");
    }
    if (!hourKept) {
        text += QStringLiteral("(时已挪)");
    }
    return text;
}

EasBits codeBits(const char* code) {
    EasBits bits;
    append(bits, code);
    return bits;
}

// The fixed code precedes each of the three chunks, giving 6 times 16, or 96 bits.
EasBits easSignalChunk(const EasBits& areaCode, const EasSignalMoment& moment) {
    EasBits out;
    append(out, kFixedCode);
    append(out, areaChunk(areaCode));
    append(out, kFixedCode);
    append(out, monthDayChunk(moment));
    append(out, kFixedCode);
    append(out, yearHourChunk(moment));
    return out;
}

EasBits easSignalBits(const EasBits& areaCode, int blockCount, const EasSignalMoment& moment) {
    // The four leading bits are sent once, not per block: two blocks make 4 + 2 * 96 = 196 bits. A
    // count of zero or less leaves just these four, though the area code is still checked.
    EasBits out{1, 1, 0, 0};
    const EasBits block = easSignalChunk(areaCode, moment);
    for (int i = 0; i < blockCount; ++i) {
        append(out, block);
    }
    return out;
}

std::optional<QString> easAreaKeyOf(const QStringList& areaNames) {
    // The order of the names decides: the first one that contains any keyword wins, even if a
    // later name would match a longer keyword.
    for (const QString& name : areaNames) {
        if (name.trimmed().isEmpty()) {
            continue;
        }
        for (const AreaPattern& pattern : areaPatterns()) {
            if (name.contains(pattern.keyword)) {
                return pattern.key;
            }
        }
    }
    return std::nullopt;
}

EasBits easAreaCodeOf(const QStringList& areaNames) {
    const std::optional<QString> key = easAreaKeyOf(areaNames);
    // The key came from these same tables, so the search finds it; the nationwide code is reached
    // when no name matched.
    if (key) {
        for (const auto* table : {&eas_area_codes::prefectures(), &eas_area_codes::wideAreas()}) {
            for (const auto& area : *table) {
                if (*key == QLatin1String(area.key)) {
                    return codeBits(area.code);
                }
            }
        }
    }
    return codeBits(eas_area_codes::kNationwideCode);
}

std::vector<double> renderEasFsk(const EasBits& bits) {
    const qint64 bitCount = static_cast<qint64>(bits.size());
    const qint64 total = kSamplesPerBit * bitCount;
    std::vector<double> samples(static_cast<std::size_t>(total), 0.0);
    // The phase runs on from bit to bit instead of being computed from the time, so the wave does
    // not jump when the frequency changes. Silence sets it back to zero.
    double phase = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    for (qint64 i = 0; i < bitCount; ++i) {
        const double f = frequencyOf(bits[i]);
        const double previous = i > 0 ? frequencyOf(bits[i - 1]) : 0.0;
        const double next = i + 1 < bitCount ? frequencyOf(bits[i + 1]) : 0.0;
        // The missing neighbours of the first and last bit count as silence, so the signal fades
        // in and out at its ends as it does around a gap.
        const bool fadeIn = previous == 0.0 && f != 0.0;
        const bool fadeOut = f != 0.0 && next == 0.0;
        const bool glide = f != 0.0 && previous != 0.0 && previous != f;
        const qint64 bitStart = kSamplesPerBit * i;
        for (int j = 0; j < kSamplesPerBit; ++j) {
            const qint64 k = bitStart + j;
            if (f == 0.0) {
                samples[k] = 0.0;
                phase = 0.0;
                continue;
            }
            double frequency = f;
            if (glide && j < kGlide) {
                // A cosine curve leads from the old tone to the new one. At j = 0 it is still the
                // previous frequency; halfway from 640 to 1024 Hz it gives 832 Hz.
                frequency = previous +
                            (f - previous) * (0.5 - 0.5 * std::cos(std::numbers::pi * j / kGlide));
            }
            phase += kTwoPi * frequency / kSampleRate;
            // Wrapping changes nothing in the sine but keeps the phase small, so precision does
            // not fade over a long signal.
            while (phase >= kTwoPi) {
                phase -= kTwoPi;
            }
            double a = 1.0;
            if (fadeIn && j < 2 * kGlide) {
                a = smoothStep(static_cast<double>(j) / (2 * kGlide));
            }
            if (fadeOut && j > kSamplesPerBit - 2 * kGlide) {
                a *= smoothStep(static_cast<double>(kSamplesPerBit - j) / (2 * kGlide));
            }
            // The first and last 10 ms of the whole signal get a squared ramp on top of the bit's
            // own fade.
            if (k < kEdge) {
                const double x = static_cast<double>(k) / kEdge;
                a *= x * x;
            }
            if (k > total - kEdge) {
                const double x = static_cast<double>(total - k) / kEdge;
                a *= x * x;
            }
            const double x = 0.8 * a * std::sin(phase);
            // A smoothing filter over the last two outputs. Its weights 0.2, 0.5 and 0.3 add up to
            // 1, so the output never exceeds the input's peak of 0.8.
            const double y = 0.2 * x + 0.5 * y1 + 0.3 * y2;
            samples[k] = y;
            y2 = y1;
            y1 = y;
        }
        // Let a tone that ends or changes decay instead of stopping mid-swing.
        if (f != 0.0 && next != f) {
            const qint64 end = bitStart + kSamplesPerBit;
            std::optional<qint64> from;
            for (qint64 s = end - 1; s >= end - kGlide; --s) {
                if (std::abs(samples[s]) >= 0.01) {
                    from = s;
                    break;
                }
            }
            if (from) {
                const double value = samples[*from];
                const double span = static_cast<double>(end - *from);
                for (qint64 k = *from; k < end; ++k) {
                    samples[k] = value * std::exp(-8.0 * static_cast<double>(k - *from) / span);
                }
            }
        }
    }
    // Applied to the finished samples, after filtering, so both ends reach zero. The second loop
    // condition keeps a signal shorter than the ramp inside its bounds.
    for (qint64 j = 0; j < kFinalRamp && j < total; ++j) {
        const double gain = static_cast<double>(j) / kFinalRamp;
        samples[j] *= gain;
        samples[total - 1 - j] *= gain;
    }
    // Without bits there are no samples, and front() and back() on an empty vector are undefined.
    if (total > 0) {
        samples.front() = 0.0;
        samples.back() = 0.0;
    }
    return samples;
}

// Writes a 44-byte header, then one 16-bit little-endian value per sample, in one channel. Ten
// samples give 20 data bytes, a RIFF size of 56 and a file of 64 bytes; the RIFF size leaves out
// its own first 8 bytes.
QByteArray encodeWav16(const std::vector<double>& samples) {
    const quint32 dataLength = static_cast<quint32>(samples.size() * 2);
    QByteArray wav;
    wav.reserve(static_cast<qsizetype>(44 + dataLength));
    const auto put32 = [&wav](quint32 value) {
        for (int i = 0; i < 4; ++i) {
            wav.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const auto put16 = [&wav](quint16 value) {
        wav.append(static_cast<char>(value & 0xFF));
        wav.append(static_cast<char>(value >> 8));
    };
    wav.append("RIFF");
    put32(36 + dataLength);
    wav.append("WAVE");
    wav.append("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(kSampleRate);
    put32(kSampleRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataLength);
    for (const double sample : samples) {
        // Clamping first keeps the value within 16 bits, from -32767 to 32767. A sample of 0.5
        // scales to 16383.5, rounds to 16384 and is stored as the bytes 00 40.
        const double scaled = std::round(std::clamp(sample, -1.0, 1.0) * 32767.0);
        put16(static_cast<quint16>(static_cast<std::int16_t>(scaled)));
    }
    return wav;
}

}  // namespace varnek::eas_signal
