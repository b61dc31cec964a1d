#include "services/feed/catalog_frames.h"

#include <algorithm>
#include <cstring>

#include "io/format_error.h"

namespace varnek::catalog_frames {

QCoro::AsyncGenerator<QByteArray> frames(ByteBlocks blocks) {
    // A local, not the parameter: locals end when the body ends or throws,
    // while parameters would live on until the consumer drops this generator.
    ByteBlocks input = std::move(blocks);
    unsigned char lengthBytes[4];
    qsizetype lengthFill = 0;
    QByteArray frame;
    qsizetype frameFill = 0;
    bool inFrame = false;
    for (auto block = co_await input.begin(); block != input.end(); co_await ++block) {
        const QByteArray& bytes = *block;
        qsizetype at = 0;
        while (at < bytes.size()) {
            if (!inFrame) {
                const qsizetype take = std::min<qsizetype>(4 - lengthFill, bytes.size() - at);
                std::memcpy(lengthBytes + lengthFill, bytes.constData() + at, size_t(take));
                lengthFill += take;
                at += take;
                if (lengthFill < 4) {
                    break;
                }
                const quint32 length = quint32(lengthBytes[0]) << 24 |
                                       quint32(lengthBytes[1]) << 16 |
                                       quint32(lengthBytes[2]) << 8 | quint32(lengthBytes[3]);
                if (length < kMinFrameSize || length > kMaxFrameSize) {
                    throw FormatError("Catalog frame length");
                }
                lengthFill = 0;
                frame = QByteArray(qsizetype(length), Qt::Uninitialized);
                frameFill = 0;
                inFrame = true;
            }
            const qsizetype take = std::min(frame.size() - frameFill, bytes.size() - at);
            std::memcpy(frame.data() + frameFill, bytes.constData() + at, size_t(take));
            frameFill += take;
            at += take;
            if (frameFill == frame.size()) {
                inFrame = false;
                co_yield frame;
                frame = QByteArray();
            }
        }
    }
    if (inFrame || lengthFill > 0) {
        throw FormatError("Truncated catalog stream");
    }
}

}  // namespace varnek::catalog_frames
