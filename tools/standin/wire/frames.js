'use strict';
// The frame stream of a feed answer: a 4-byte big-endian length, then the frame.

const MIN_FRAME = 2;
const MAX_FRAME = 2_097_173;
const MAX_HANDSHAKE_FRAME = 4_096;

function lengthPrefixed(frame) {
  const prefix = Buffer.alloc(4);
  prefix.writeUInt32BE(frame.length);
  return Buffer.concat([prefix, frame]);
}

// Cuts a whole body into frames; throws on a bad length or a cut frame.
function split(body) {
  const frames = [];
  let offset = 0;
  while (offset < body.length) {
    if (body.length - offset < 4) throw new Error('Truncated catalog stream');
    const length = body.readUInt32BE(offset);
    if (length < MIN_FRAME || length > MAX_FRAME) throw new Error('Catalog frame length');
    if (body.length - offset - 4 < length) throw new Error('Truncated catalog stream');
    frames.push(body.subarray(offset + 4, offset + 4 + length));
    offset += 4 + length;
  }
  return frames;
}

// Incremental splitter for a body arriving in blocks.
class FrameReader {
  constructor() {
    this.pending = Buffer.alloc(0);
  }

  // Returns the frames completed by this block.
  push(block) {
    this.pending = Buffer.concat([this.pending, block]);
    const frames = [];
    while (this.pending.length >= 4) {
      const length = this.pending.readUInt32BE(0);
      if (length < MIN_FRAME || length > MAX_FRAME) throw new Error('Catalog frame length');
      if (this.pending.length < 4 + length) break;
      frames.push(Buffer.from(this.pending.subarray(4, 4 + length)));
      this.pending = this.pending.subarray(4 + length);
    }
    return frames;
  }

  // True when the body may end here.
  atBoundary() {
    return this.pending.length === 0;
  }
}

module.exports = { lengthPrefixed, split, FrameReader, MAX_FRAME, MAX_HANDSHAKE_FRAME };
