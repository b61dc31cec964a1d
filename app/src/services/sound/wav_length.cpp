/*
 * Works out the playing time of a WAV file from its chunk headers, without reading the samples. It
 * walks the chunks after the RIFF header, takes the byte rate from the format chunk and stops at
 * the data chunk, so the format must come first.
 */
#include "services/sound/wav_length.h"

#include <QFile>

#include <cstdint>

namespace varnek::wav_length {

namespace {

constexpr qint64 kMinimumFileBytes = 44;
constexpr qint64 kChunkHeaderBytes = 8;

// Starts with the highest byte, so 44 AC 00 00 in hex gives 44100. The cast to quint8 keeps bytes
// from 0x80 up from turning negative.
quint32 readLe32(const QByteArray& bytes, qsizetype offset) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    }
    return value;
}

std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 count) {
    if (!file.seek(offset)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(count);
    if (bytes.size() < count) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<double> wavSeconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const qint64 fileSize = file.size();
    if (fileSize < kMinimumFileBytes) {
        return std::nullopt;
    }
    const std::optional<QByteArray> riff = readAt(file, 0, 12);
    if (!riff || !riff->startsWith("RIFF") || riff->mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    // Offsets are 64-bit: a chunk size near 2^32 must not wrap back into the file.
    std::int64_t offset = 12;
    std::optional<quint32> byteRate;
    std::optional<std::int64_t> dataLength;
    while (offset + kChunkHeaderBytes <= fileSize) {
        const std::optional<QByteArray> header = readAt(file, offset, kChunkHeaderBytes);
        if (!header) {
            return std::nullopt;
        }
        const QByteArray id = header->left(4);
        const std::int64_t size = readLe32(*header, 4);
        // The byte rate fills bytes 8 to 11 of the body, hence the minimum of 12.
        if (id == "fmt " && size >= 12) {
            const std::optional<QByteArray> body = readAt(file, offset + kChunkHeaderBytes, 16);
            if (!body) {
                return std::nullopt;
            }
            byteRate = readLe32(*body, 8);
        } else if (id == "data") {
            const std::int64_t following = fileSize - (offset + kChunkHeaderBytes);
            // A length of 0 or one past the end of the file is replaced by the bytes that remain.
            dataLength = (size == 0 || size > following) ? following : size;
            break;
        }
        // Chunks are padded to even length: one of 5 bytes at offset 12 puts the next at 26.
        const std::int64_t next = offset + kChunkHeaderBytes + size + (size % 2);
        if (next <= offset || next > fileSize) {
            return std::nullopt;
        }
        offset = next;
    }
    if (!dataLength || !byteRate || *byteRate == 0 || *dataLength == 0) {
        return std::nullopt;
    }
    // For example, 176400 bytes at 88200 per second give 2.0 seconds.
    return static_cast<double>(*dataLength) / *byteRate;
}

}  // namespace varnek::wav_length
