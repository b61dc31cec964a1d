'use strict';
// Draws the focal-mechanism ball of a moment tensor as a PNG: the lower hemisphere in an
// equal-area projection, the compressional quadrants (around the T axis) filled, a ring
// around it, transparent outside. The catalogue publishes no pictures; the stand-in's
// "official" image is this drawing of the published tensor.
const zlib = require('node:zlib');

const SAMPLES = 3; // per side of a pixel, for smooth edges
const FILL = [0x21, 0x21, 0x21];
const BLANK = [0xff, 0xff, 0xff];
const RING = 0.035; // of the radius

// The radiation amplitude v·M·v towards a point (x east, y north) of the unit disc; the
// tensor in the catalogue's (Up, South, East) frame.
function amplitude(tensor, x, y) {
  const theta = 2 * Math.asin(Math.min(1, Math.hypot(x, y) / Math.SQRT2));
  const phi = Math.atan2(x, y);
  const v = [-Math.cos(theta), -Math.sin(theta) * Math.cos(phi), Math.sin(theta) * Math.sin(phi)];
  const { mrr, mtt, mpp, mrt, mrp, mtp } = tensor;
  const m = [
    [mrr, mrt, mrp],
    [mrt, mtt, mtp],
    [mrp, mtp, mpp],
  ];
  let sum = 0;
  for (let i = 0; i < 3; i += 1) for (let j = 0; j < 3; j += 1) sum += v[i] * m[i][j] * v[j];
  return sum;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function encodePng(side, rgba) {
  const rows = Buffer.alloc(side * (side * 4 + 1));
  for (let y = 0; y < side; y += 1) rgba.copy(rows, y * (side * 4 + 1) + 1, y * side * 4, (y + 1) * side * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A side × side PNG of the ball of tensor {mrr, mtt, mpp, mrt, mrp, mtp}.
function ballPng(tensor, side) {
  const rgba = Buffer.alloc(side * side * 4);
  const radius = side / 2 - 1;
  for (let py = 0; py < side; py += 1) {
    for (let px = 0; px < side; px += 1) {
      const colour = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < SAMPLES; sy += 1) {
        for (let sx = 0; sx < SAMPLES; sx += 1) {
          const x = (px + (sx + 0.5) / SAMPLES - side / 2) / radius;
          const y = (side / 2 - py - (sy + 0.5) / SAMPLES) / radius;
          const r = Math.hypot(x, y);
          if (r > 1) continue;
          const ink = r > 1 - RING || amplitude(tensor, x, y) > 0 ? FILL : BLANK;
          for (let c = 0; c < 3; c += 1) colour[c] += ink[c];
          covered += 1;
        }
      }
      const at = (py * side + px) * 4;
      if (covered > 0) for (let c = 0; c < 3; c += 1) rgba[at + c] = Math.round(colour[c] / covered);
      rgba[at + 3] = Math.round((255 * covered) / (SAMPLES * SAMPLES));
    }
  }
  return encodePng(side, rgba);
}

module.exports = { ballPng, amplitude };
