#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <stdexcept>
#include <vector>

// The emergency warning signal of Japan's broadcast warning system: 640 Hz and
// 1024 Hz frequency-shift keying at 64 bit/s that carries an area division code,
// the month and day, and the year and hour.
namespace varnek::eas_signal {

// 1 mark (1024 Hz), 0 space (640 Hz), -1 silence; any other value is silent too.
using EasBits = std::vector<int>;

inline constexpr int kSampleRate = 44'100;
// floor(44,100 / 64): the real rate is 64.006 bit/s.
inline constexpr int kSamplesPerBit = kSampleRate / 64;

// Thrown for an area code that is not 12 bits long; what() names the argument.
class EasArgumentError : public std::invalid_argument {
public:
    EasArgumentError(const char* name, const QString& message);

    QString name() const { return m_name; }
    QString message() const { return m_message; }

private:
    QString m_name;
    QString m_message;
};

// The date parts a signal carries, in Japan time, after rounding to the hour.
struct EasSignalMoment {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    bool dayKept = true;   // false when the rounding moved the date
    bool hourKept = true;  // false when the rounding moved the hour

    // Minutes 0-9 belong to the previous hour and 50-59 to the next one.
    static EasSignalMoment fromJst(qint64 epochMs);
    // "2024-01-01 16時", with "(日已挪)" / "(时已挪)" when the day or hour moved.
    QString toString() const;

    friend bool operator==(const EasSignalMoment&, const EasSignalMoment&) = default;
};

// The 12 code bits of a "0"/"1" text in sending order.
EasBits codeBits(const char* code);

// Preamble 1100, then the block repeated blockCount times.
EasBits easSignalBits(const EasBits& areaCode, int blockCount, const EasSignalMoment& moment);
// One 96-bit block: fixed code, area, fixed code, month-day, fixed code, year-hour.
EasBits easSignalChunk(const EasBits& areaCode, const EasSignalMoment& moment);

// The key of the first area name that names a known prefecture or wide area;
// within one name the longest keyword wins ("東京都" is Tokyo, not Kyoto).
std::optional<QString> easAreaKeyOf(const QStringList& areaNames);
// The code of easAreaKeyOf, or the nationwide code.
EasBits easAreaCodeOf(const QStringList& areaNames);

// The signal at 44,100 Hz, nominally -1..1: continuous phase, short glides
// between the tones, soft edges and a light smoothing filter.
std::vector<double> renderEasFsk(const EasBits& bits);
// A 16-bit mono PCM WAV file of the samples, clamped to -1..1.
QByteArray encodeWav16(const std::vector<double>& samples);

}  // namespace varnek::eas_signal
