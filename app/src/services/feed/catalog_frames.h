#pragma once

#include <QByteArray>

#include <qcoro/qcoroasyncgenerator.h>

namespace varnek {

// The body of a feed answer as it arrives, in blocks cut anywhere. Destroying
// the generator cancels the request behind it.
using ByteBlocks = QCoro::AsyncGenerator<QByteArray>;

namespace catalog_frames {

inline constexpr quint32 kMinFrameSize = 2;
// 2 MiB of data plus a data frame's type, sequence and tag.
inline constexpr quint32 kMaxFrameSize = 2'097'173;

// Cuts a feed body into frames: a 4-byte big-endian length, then that many
// bytes. Each frame is one buffer allocated at its announced size, so a peer
// cannot make this hold more than one maximal frame. Reads a block only when
// the consumer asks for a frame that the blocks so far do not complete.
// Fails with FormatError "Catalog frame length" for a length outside
// 2 ... 2,097,173 and "Truncated catalog stream" when the body ends inside a
// length or a frame. The input is cancelled as soon as this ends or fails,
// and when the consumer drops the frames.
QCoro::AsyncGenerator<QByteArray> frames(ByteBlocks blocks);

}  // namespace catalog_frames
}  // namespace varnek
