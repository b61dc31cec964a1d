'use strict';
// A small PNG showing the captcha digits, drawn from a 3x5 pixel font.
const zlib = require('node:zlib');

const FONT = {
  0: ['111', '101', '101', '101', '111'], 1: ['010', '110', '010', '010', '111'],
  2: ['111', '001', '111', '100', '111'], 3: ['111', '001', '111', '001', '111'],
  4: ['101', '101', '111', '001', '001'], 5: ['111', '100', '111', '001', '111'],
  6: ['111', '100', '111', '101', '111'], 7: ['111', '001', '010', '010', '010'],
  8: ['111', '101', '111', '101', '111'], 9: ['111', '101', '111', '001', '111'],
};
const SCALE = 6;
const MARGIN = 2;

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

// Grey-scale PNG of the digits, dark on light.
function captchaPng(digits) {
  const cellsWide = digits.length * 4 - 1 + 2 * MARGIN;
  const cellsHigh = 5 + 2 * MARGIN;
  const width = cellsWide * SCALE;
  const height = cellsHigh * SCALE;
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(width + 1, 0xf0);
    row[0] = 0; // filter: none
    const cy = Math.floor(y / SCALE) - MARGIN;
    for (let x = 0; x < width; x += 1) {
      const cx = Math.floor(x / SCALE) - MARGIN;
      const glyph = FONT[digits[Math.floor(cx / 4)]];
      if (cy >= 0 && cy < 5 && cx >= 0 && cx % 4 < 3 && glyph && glyph[cy][cx % 4] === '1') {
        row[x + 1] = 0x20;
      }
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // grey scale
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

module.exports = { captchaPng };
