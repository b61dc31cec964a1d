/*
 * Checks the warning tone stage by stage. Area names become a 12-bit code, an instant becomes a
 * signal hour, both go into 96-bit blocks, and the bits, sent twice around a silent gap, are
 * rendered as samples and packed into a 16-bit WAV. The first test runs the whole chain against
 * fixed sizes, a digest and chosen samples; the later ones mostly take one stage each, so their
 * failures show which stage moved. In a bit list, -1 stands for a silent bit.
 */
#include <QCryptographicHash>
#include <QDateTime>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "services/eas/eas_signal.h"
#include "services/eas/tsunami_eas.h"

namespace varnek {
namespace {

using eas_signal::EasBits;
using eas_signal::EasSignalMoment;

// Reads the wall time as if it were UTC, then takes off the nine hours Japan is ahead: 16:10
// becomes 07:10 UTC. The result does not depend on the time zone of the machine.
qint64 jstMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() -
           9LL * 3600 * 1000;
}

EasBits bitsOf(const char* text) {
    return eas_signal::codeBits(text);
}

EasBits slice(const EasBits& bits, std::size_t from, std::size_t count) {
    return {bits.begin() + static_cast<std::ptrdiff_t>(from),
            bits.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Samples follow a 44-byte header, two bytes each with the low byte first, so sample 1 is at bytes
// 46 and 47. Going through quint8 keeps a byte above 127 from being sign-extended and spoiling the
// other half.
qint16 sampleAt(const QByteArray& wav, qint64 index) {
    const auto low = static_cast<quint8>(wav[44 + 2 * index]);
    const auto high = static_cast<quint8>(wav[44 + 2 * index + 1]);
    return static_cast<qint16>(static_cast<quint16>(low | (high << 8)));
}

// Walks from the last byte to the first, because the most significant byte of a little-endian
// number is stored last.
quint32 le32(const QByteArray& wav, int offset) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(wav[offset + i]);
    }
    return value;
}

TEST(EasTone, MajorWarningForTokyoMatchesTheReferenceSampleForSample) {
    const TsunamiEasAudio audio = tsunami_eas::buildTsunamiEasAudio(
        jstMs(2024, 1, 1, 16, 10), TsunamiEasLevel::major,
        {QStringLiteral("伊勢・三河湾"), QStringLiteral("東京湾内湾")});

    // The first name matches no known area, so the second gives the key its prefix; 16:10 still
    // counts as hour 16.
    EXPECT_EQ(audio.key, "tokyo2024010116");
    // 15 blocks of 96 bits plus 4 leading bits make 1444; two sendings and 64 silent bits make
    // 2952. At 689 samples a bit that is 2,033,928 samples, two bytes each, after 44 header bytes.
    ASSERT_EQ(audio.wav.size(), 4'067'900);
    EXPECT_EQ(audio.wav.left(4), "RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and the size field itself.
    EXPECT_EQ(le32(audio.wav, 4), 4'067'900u - 8);
    EXPECT_EQ(audio.wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(audio.wav, 24), 44'100u);
    EXPECT_EQ(le32(audio.wav, 28), 88'200u);
    EXPECT_EQ(audio.wav.mid(36, 4), "data");
    EXPECT_EQ(le32(audio.wav, 40), 2u * 2'033'928u);
    EXPECT_EQ(sampleAt(audio.wav, 0), 0);
    EXPECT_EQ(sampleAt(audio.wav, 2'033'927), 0);

    // Rendered independently from the signal's definition (a plain script of
    // the same steps); any drift in phase, glide, decay or ramps changes it.
    const QByteArray digest =
        QCryptographicHash::hash(audio.wav.mid(44), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(digest, "ea30f854f5cff8da9885af1f7cc22afa45617853e8cc0a9b768deafd1270cd3c");
    // Most indices sit on edges, where a phase or ramp error shows first: 689 and 1378 start the
    // second and third bits, 994915 is the last sample of the first sending, and 1039012 is the
    // first of the second, 1508 bits in.
    const std::pair<qint64, qint16> reference[] = {
        {50, 13},    {441, 16533},   {689, -9202},     {1377, -11734}, {1378, -9358}, {2756, 20272},
        {994915, 0}, {1039012, -15}, {1039112, 11265}, {2033827, 813}, {2033926, 0}};
    for (const auto& [index, value] : reference) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sampleAt(audio.wav, index), value);
    }
}

// Each sending is 4 bits plus 96 per block, and 64 silent bits separate the two. For 10 blocks
// that is 2 * 964 + 64 = 1992.
TEST(EasTone, LevelsSendTenTwelveAndFifteenBlocksTwice) {
    const struct {
        TsunamiEasLevel level;
        std::size_t bits;
    } cases[] = {{TsunamiEasLevel::advisory, 1992},
                 {TsunamiEasLevel::warning, 2376},
                 {TsunamiEasLevel::major, 2952}};
    const int blocks[] = {10, 12, 15};
    const auto moment = EasSignalMoment::fromJst(jstMs(2024, 3, 11, 15, 20));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(static_cast<int>(i));
        const EasBits once = eas_signal::easSignalBits(bitsOf("001101001101"), blocks[i], moment);
        const EasBits sent = tsunami_eas::repeatEasBits(once);
        ASSERT_EQ(sent.size(), cases[i].bits);
        EXPECT_EQ(slice(sent, 0, once.size()), once);
        EXPECT_EQ(slice(sent, once.size(), 64), EasBits(64, -1));
        EXPECT_EQ(slice(sent, once.size() + 64, once.size()), once);
        const TsunamiEasAudio audio =
            tsunami_eas::buildTsunamiEasAudio(jstMs(2024, 3, 11, 15, 20), cases[i].level, {});
        EXPECT_EQ(audio.wav.size(), 44 + 2 * 689 * static_cast<qsizetype>(cases[i].bits));
        // With no area names the key starts with "all", and 15:20 stays in hour 15.
        EXPECT_EQ(audio.key, "all2024031115");
    }
    EXPECT_TRUE(tsunami_eas::repeatEasBits({}).empty());
}

// The rows fix where the hour changes: minutes 5 and 9 go back to the hour before, 30 stays, and
// 50 and 55 go on to the next. Crossing midnight also moves the day, month and year. The two flags
// are true while the day and the hour are unmoved, and the text marks each one that is false.
TEST(EasTone, RoundsToTheNearestHourAndMarksWhatMoved) {
    const struct {
        qint64 instant;
        EasSignalMoment expected;
        const char* text;
    } cases[] = {
        {jstMs(2024, 1, 1, 0, 5),
         {2023, 12, 31, 23, false, false},
         "2023-12-31 23時(日已挪)(时已挪)"},
        {jstMs(2024, 1, 1, 23, 55),
         {2024, 1, 2, 0, false, false},
         "2024-01-02 00時(日已挪)(时已挪)"},
        {jstMs(2024, 1, 1, 16, 30), {2024, 1, 1, 16, true, true}, "2024-01-01 16時"},
        {jstMs(2024, 1, 1, 16, 9), {2024, 1, 1, 15, true, false}, "2024-01-01 15時(时已挪)"},
        {jstMs(2024, 1, 1, 16, 50), {2024, 1, 1, 17, true, false}, "2024-01-01 17時(时已挪)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EasSignalMoment moment = EasSignalMoment::fromJst(c.instant);
        EXPECT_EQ(moment, c.expected);
        EXPECT_EQ(moment.toString(), QString::fromUtf8(c.text));
    }
}

// Six groups of 16 bits: the fixed pattern comes before the area, the day with month, and the hour
// with year. Numbers are written lowest bit first. In these rows the month is sent as itself plus
// 16, so 8 gives 24, "00011"; the year sends only its last digit plus 16, with 0 taken as 10, so
// 1980 and 2020 share "01011".
TEST(EasTone, BlockCarriesAreaDayMonthYearAndHourBits) {
    const EasBits fixed = bitsOf("1111000110010010");
    const struct {
        EasSignalMoment moment;
        const char* day;
        const char* month;
        const char* year;
        const char* hour;
    } cases[] = {
        {{2024, 1, 1, 16, true, true}, "10000", "10001", "00101", "00010"},
        {{1985, 8, 16, 0, true, true}, "00001", "00011", "10101", "00011"},
        {{2020, 12, 31, 7, true, true}, "11111", "00111", "01011", "11111"},
        {{1980, 6, 2, 15, true, true}, "01000", "01101", "01011", "11101"},
        {{2031, 9, 30, 23, true, true}, "01111", "10011", "10001", "11110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment.toString().toStdString());
        const EasBits block = eas_signal::easSignalChunk(bitsOf("101010101100"), c.moment);
        ASSERT_EQ(block.size(), 96u);
        EXPECT_EQ(slice(block, 0, 16), fixed);
        EXPECT_EQ(slice(block, 16, 16), bitsOf("1010101010110000"));
        EXPECT_EQ(slice(block, 32, 16), fixed);
        EXPECT_EQ(slice(block, 48, 16),
                  bitsOf(("010" + std::string(c.day) + "0" + c.month + "00").c_str()));
        EXPECT_EQ(slice(block, 64, 16), fixed);
        EXPECT_EQ(slice(block, 80, 16),
                  bitsOf(("011" + std::string(c.hour) + "0" + c.year + "00").c_str()));
    }
    // Moved day and hour set their flag bits.
    const EasBits moved =
        eas_signal::easSignalChunk(bitsOf("101010101100"), {2023, 12, 31, 23, false, false});
    // The flag follows the 3-bit prefix and the 5-bit number of its group, hence offset 8. It is
    // the inverse of the field in the moment: false there gives 1 here.
    EXPECT_EQ(moved[48 + 8], 1);
    EXPECT_EQ(moved[80 + 8], 1);
}

TEST(EasTone, HourBitsReadLeastSignificantFirstFollowTheirRule) {
    for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(hour);
        const EasBits block =
            eas_signal::easSignalChunk(bitsOf("101010101100"), {2024, 1, 1, hour, true, true});
        int value = 0;
        for (int i = 0; i < 5; ++i) {
            // The hour starts at bit 83, after the 3-bit prefix of the group at 80.
            value |= block[83 + i] << i;
        }
        // Hours 0 to 7 give 24 to 31, 8 to 15 give 16 to 23, and 16 to 23 give 8 to 15, so no two
        // hours share a value.
        EXPECT_EQ(value, hour < 8 ? hour + 24 : hour < 16 ? hour + 8 : hour - 8);
    }
}

// Names are tried in list order: blank or unknown ones are passed over and the first match wins,
// so Osaka after Tottori and Shimane is ignored. "東京都" contains the characters of "京都" and must
// still give tokyo. Without a match there is no key, but a fallback code is still returned.
TEST(EasTone, AreaComesFromTheFirstNameThatNamesAKnownArea) {
    const struct {
        QStringList names;
        std::optional<QString> key;
        const char* code;
    } cases[] = {
        {{"伊勢・三河湾", "東京湾内湾"}, "tokyo", "101010101100"},
        {{"東京都"}, "tokyo", "101010101100"},
        {{"京都府"}, "kyoto", "010110011010"},
        {{"  ", "鳥取・島根", "大阪"}, "tottoriShimane", "011010011001"},
        {{"关东地区", "北海道"}, "kanto", "010110100101"},
        {{"沖縄本島地方"}, "okinawa", "001101110010"},
        {{}, std::nullopt, "001101001101"},
        {{"太平洋沿岸"}, std::nullopt, "001101001101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(eas_signal::easAreaKeyOf(c.names), c.key);
        EXPECT_EQ(eas_signal::easAreaCodeOf(c.names), bitsOf(c.code));
    }
}

TEST(EasTone, AnAreaCodeOfAnotherLengthIsRejected) {
    try {
        eas_signal::easSignalChunk(bitsOf("10101"), {2024, 1, 1, 0, true, true});
        // Reached only when nothing was thrown; an exception of another type passes the catch
        // below and fails the test as well.
        FAIL() << "accepted a 5-bit area code";
    } catch (const eas_signal::EasArgumentError& error) {
        EXPECT_EQ(error.name(), "area");
        EXPECT_EQ(error.message(), QStringLiteral("地域区分符号必须是 12 bit"));
    }
}

TEST(EasTone, SilenceIsSilentAndTheSecondSendingFadesIn) {
    const std::vector<double> samples = eas_signal::renderEasFsk({1, 0, -1, -1, 0, 1});
    const int s = eas_signal::kSamplesPerBit;
    ASSERT_EQ(samples.size(), 6u * s);
    // Bits 2 and 3 are the gap. The assertion stops at the first bad sample, which keeps one fault
    // from printing over a thousand lines.
    for (int k = 2 * s; k < 4 * s; ++k) {
        ASSERT_EQ(samples[k], 0.0) << k;
    }
    // The tone before the gap has decayed to nothing by its end.
    EXPECT_LT(std::abs(samples[2 * s - 1]), 0.001);
    // After the gap the tone rises from almost nothing over the fade-in.
    double early = 0.0;
    double later = 0.0;
    for (int j = 0; j < 10; ++j) {
        // Peaks over a stretch are compared, since a single sample of a loud tone may lie near a
        // zero crossing.
        early = std::max(early, std::abs(samples[4 * s + j]));
    }
    for (int j = 200; j < 400; ++j) {
        later = std::max(later, std::abs(samples[4 * s + j]));
    }
    EXPECT_LT(early, 0.01);
    EXPECT_GT(later, 0.3);
    EXPECT_TRUE(eas_signal::renderEasFsk({}).empty());
}

TEST(EasTone, WavSamplesAreClampedAndRoundedHalfAwayFromZero) {
    // Full scale is 32767 on both sides, so -2.0 is clamped to -32767 and not -32768. The last two
    // inputs scale to exactly half a step and must go to 1 and -1, not to 0.
    const QByteArray wav = eas_signal::encodeWav16({0.0, 1.5, -2.0, 0.5 / 32767, -0.5 / 32767});
    ASSERT_EQ(wav.size(), 44 + 10);
    EXPECT_EQ(sampleAt(wav, 1), 32767);
    EXPECT_EQ(sampleAt(wav, 2), -32767);
    EXPECT_EQ(sampleAt(wav, 3), 1);
    EXPECT_EQ(sampleAt(wav, 4), -1);
}

}  // namespace
}  // namespace varnek
