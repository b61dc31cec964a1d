/*
 * Finds the samples in a RIFF/WAVE file by hopping from chunk header to chunk header, then reports
 * their place, their playing time or the bytes themselves. One template, walk, does the parsing
 * through a read callback, so a byte array in memory and a file on disk obey the same rules. The
 * fmt chunk has to be met before the data chunk, because the frame size it gives decides how many
 * data bytes count. Whatever does not fit ends in an empty optional.
 */
#include "platform/audio/wav_pcm.h"

#include <QFile>

#include <algorithm>
#include <cstdint>

namespace varnek::wav_pcm {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;
constexpr std::int64_t kChunkHeaderBytes = 8;
// The extensible form names its real format tag at this offset of its fmt body.
constexpr std::int64_t kExtensibleBodyBytes = 26;

// Puts together width little-endian bytes, the last one first: the bytes 44 AC with width 2 give
// 0xAC44, 44100. There is no bounds check, so callers must have checked the array's size; width
// may be 4 at most.
quint32 le(const QByteArray& bytes, qsizetype offset, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    }
    return value;
}

// Tag and bit depth must fit together: float needs 32 bits, and 24-bit PCM ends in nothing because
// no case maps it.
std::optional<QAudioFormat::SampleFormat> sampleFormatOf(quint16 tag, quint16 bits) {
    if (tag == kFormatFloat && bits == 32) {
        return QAudioFormat::Float;
    }
    if (tag != kFormatPcm) {
        return std::nullopt;
    }
    switch (bits) {
        case 8:
            return QAudioFormat::UInt8;
        case 16:
            return QAudioFormat::Int16;
        case 32:
            return QAudioFormat::Int32;
        default:
            return std::nullopt;
    }
}

struct Fmt {
    QAudioFormat format;
    quint32 byteRate = 0;
};

// The fields sit at fixed offsets: tag 0, channels 2, sample rate 4, byte rate 8, bits 14. The
// last one ends at byte 16, hence the minimum size.
std::optional<Fmt> readFmt(const QByteArray& body) {
    if (body.size() < 16) {
        return std::nullopt;
    }
    quint16 tag = static_cast<quint16>(le(body, 0, 2));
    const quint16 bits = static_cast<quint16>(le(body, 14, 2));
    // A shorter extensible body keeps the tag 0xFFFE, which sampleFormatOf turns down.
    if (tag == kFormatExtensible && body.size() >= kExtensibleBodyBytes) {
        tag = static_cast<quint16>(le(body, 24, 2));
    }
    const std::optional<QAudioFormat::SampleFormat> sampleFormat = sampleFormatOf(tag, bits);
    if (!sampleFormat) {
        return std::nullopt;
    }
    Fmt fmt;
    fmt.format.setChannelCount(static_cast<int>(le(body, 2, 2)));
    fmt.format.setSampleRate(static_cast<int>(le(body, 4, 4)));
    fmt.format.setSampleFormat(*sampleFormat);
    fmt.byteRate = le(body, 8, 4);
    return fmt;
}

// Walks the chunks of a file of size bytes; read(offset, count) answers the bytes there, fewer
// past the end.
template <class Read>
std::optional<WavLayout> walk(std::int64_t size, const Read& read) {
    const QByteArray riff = read(0, 12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<Fmt> fmt;
    std::int64_t offset = 12;
    while (offset + kChunkHeaderBytes <= size) {
        const QByteArray header = read(offset, kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes) {
            return std::nullopt;
        }
        const QByteArray id = header.left(4);
        const std::int64_t chunkSize = le(header, 4, 4);
        const std::int64_t body = offset + kChunkHeaderBytes;
        if (id == "fmt ") {
            fmt = readFmt(read(body, std::min<std::int64_t>(chunkSize, kExtensibleBodyBytes)));
            if (!fmt) {
                return std::nullopt;
            }
        } else if (id == "data") {
            // A valid format has at least one channel and a known sample type, so the frame size
            // used as divisor below cannot be zero.
            if (!fmt || !fmt->format.isValid()) {
                return std::nullopt;
            }
            const std::int64_t following = size - body;
            const std::int64_t claimed =
                (chunkSize == 0 || chunkSize > following) ? following : chunkSize;
            const std::int64_t frame = fmt->format.bytesPerFrame();
            // Drops a trailing partial frame: with 4-byte frames (16-bit stereo) a claim of 1003
            // bytes becomes 1000.
            const std::int64_t whole = claimed - claimed % frame;
            if (whole <= 0) {
                return std::nullopt;
            }
            return WavLayout{fmt->format, fmt->byteRate, body, whole};
        }
        // Chunks are padded to an even length, so a size of 5 moves 6 bytes past the body.
        const std::int64_t next = body + chunkSize + (chunkSize % 2);
        if (next <= offset) {
            return std::nullopt;
        }
        offset = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> WavLayout::seconds() const {
    // Guards the division; otherwise 176400 bytes at 88200 bytes per second give 2.0.
    if (byteRate == 0) {
        return std::nullopt;
    }
    return static_cast<double>(dataBytes) / byteRate;
}

std::optional<WavLayout> layout(const QByteArray& file) {
    return walk(file.size(), [&file](std::int64_t offset, std::int64_t count) {
        return file.mid(offset, count);
    });
}

std::optional<WavLayout> layoutOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return walk(file.size(), [&file](std::int64_t offset, std::int64_t count) {
        // A failed seek looks like a short read to walk, which then gives up.
        return file.seek(offset) ? file.read(count) : QByteArray();
    });
}

std::optional<double> seconds(const QString& path) {
    const std::optional<WavLayout> found = layoutOfFile(path);
    return found ? found->seconds() : std::nullopt;
}

std::optional<PcmSound> decode(const QByteArray& file) {
    const std::optional<WavLayout> found = layout(file);
    if (!found) {
        return std::nullopt;
    }
    return PcmSound{found->format, file.mid(found->dataOffset, found->dataBytes)};
}

}  // namespace varnek::wav_pcm
