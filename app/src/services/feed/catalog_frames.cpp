/*
 * Reassembles frames from blocks with a coroutine whose locals carry the unfinished piece from one
 * block to the next. That piece is either a partial length or a partial frame, not both. A
 * completed frame is yielded before the rest of its block is parsed.
 */
#include "services/feed/catalog_frames.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "io/declared_bytes.h"
#include "io/format_error.h"

namespace varnek::catalog_frames {

QCoro::AsyncGenerator<QByteArray> frames(ByteBlocks blocks) {
    // A local, not the parameter: locals end when the body ends or throws,
    // while parameters would live on until the consumer drops this generator.
    ByteBlocks input = std::move(blocks);
    unsigned char lengthBytes[4];
    qsizetype lengthFill = 0;
    std::optional<DeclaredBytes> frame;
    for (auto block = co_await input.begin(); block != input.end(); co_await ++block) {
        const QByteArray& bytes = *block;
        qsizetype at = 0;
        while (at < bytes.size()) {
            if (!frame) {
                const qsizetype take = std::min<qsizetype>(4 - lengthFill, bytes.size() - at);
                std::memcpy(lengthBytes + lengthFill, bytes.constData() + at, size_t(take));
                lengthFill += take;
                at += take;
                if (lengthFill < 4) {
                    break;
                }
                // Widened before shifting, as a byte of 0x80 or more would overflow int at 24
                // bits. Bytes 00 00 01 02 give 258.
                const quint32 length = quint32(lengthBytes[0]) << 24 |
                                       quint32(lengthBytes[1]) << 16 |
                                       quint32(lengthBytes[2]) << 8 | quint32(lengthBytes[3]);
                // Must precede the emplace, which sizes the frame from this number.
                if (length < kMinFrameSize || length > kMaxFrameSize) {
                    throw FormatError("Catalog frame length");
                }
                lengthFill = 0;
                frame.emplace(qsizetype(length));
            }
            // Gets zero bytes when the block ended right after the length; the frame then waits
            // for the next block.
            at += frame->take(bytes.constData() + at, bytes.size() - at);
            if (frame->isFull()) {
                QByteArray whole = frame->bytes();
                frame.reset();
                co_yield whole;
            }
        }
    }
    // Ending between frames is normal, so an empty body yields nothing and does not throw.
    if (frame || lengthFill > 0) {
        throw FormatError("Truncated catalog stream");
    }
}

}  // namespace varnek::catalog_frames
