#include "platform/audio/wav_pcm.h"

#include <algorithm>
#include <cstdint>

namespace varnek::wav_pcm {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint32 le(const QByteArray& bytes, qsizetype offset, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    }
    return value;
}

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

}  // namespace

std::optional<PcmSound> decode(const QByteArray& file) {
    const std::int64_t size = file.size();
    if (size < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<QAudioFormat> format;
    std::int64_t offset = 12;
    while (offset + 8 <= size) {
        const QByteArray id = file.mid(offset, 4);
        const std::int64_t chunkSize = le(file, offset + 4, 4);
        const std::int64_t body = offset + 8;
        if (id == "fmt " && chunkSize >= 16 && body + 16 <= size) {
            quint16 tag = static_cast<quint16>(le(file, body, 2));
            const quint16 bits = static_cast<quint16>(le(file, body + 14, 2));
            // The extensible form names its real format in its sub-format GUID.
            if (tag == kFormatExtensible && chunkSize >= 26 && body + 26 <= size) {
                tag = static_cast<quint16>(le(file, body + 24, 2));
            }
            const auto sampleFormat = sampleFormatOf(tag, bits);
            if (!sampleFormat) {
                return std::nullopt;
            }
            QAudioFormat parsed;
            parsed.setChannelCount(static_cast<int>(le(file, body + 2, 2)));
            parsed.setSampleRate(static_cast<int>(le(file, body + 4, 4)));
            parsed.setSampleFormat(*sampleFormat);
            format = parsed;
        } else if (id == "data") {
            if (!format || !format->isValid()) {
                return std::nullopt;
            }
            const std::int64_t length = std::min(chunkSize, size - body);
            const std::int64_t frame = format->bytesPerFrame();
            QByteArray samples = file.mid(body, length - length % frame);
            if (samples.isEmpty()) {
                return std::nullopt;
            }
            return PcmSound{*format, samples};
        }
        const std::int64_t next = body + chunkSize + (chunkSize % 2);
        if (next <= offset) {
            return std::nullopt;
        }
        offset = next;
    }
    return std::nullopt;
}

}  // namespace varnek::wav_pcm
