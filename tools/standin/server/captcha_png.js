'use strict';
// A small PNG showing the captcha digits, drawn from a 3x5 pixel font.
const { encodePng, GREY } = require('./png');

const FONT = {
  0: ['111', '101', '101', '101', '111'], 1: ['010', '110', '010', '010', '111'],
  2: ['111', '001', '111', '100', '111'], 3: ['111', '001', '111', '001', '111'],
  4: ['101', '101', '111', '001', '001'], 5: ['111', '100', '111', '001', '111'],
  6: ['111', '100', '111', '101', '111'], 7: ['111', '001', '010', '010', '010'],
  8: ['111', '101', '111', '101', '111'], 9: ['111', '101', '111', '001', '111'],
};
const SCALE = 6;
const MARGIN = 2;

// Grey-scale PNG of the digits, dark on light.
function captchaPng(digits) {
  const cellsWide = digits.length * 4 - 1 + 2 * MARGIN;
  const cellsHigh = 5 + 2 * MARGIN;
  const width = cellsWide * SCALE;
  const height = cellsHigh * SCALE;
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(width, 0xf0);
    const cy = Math.floor(y / SCALE) - MARGIN;
    for (let x = 0; x < width; x += 1) {
      const cx = Math.floor(x / SCALE) - MARGIN;
      const glyph = FONT[digits[Math.floor(cx / 4)]];
      if (cy >= 0 && cy < 5 && cx >= 0 && cx % 4 < 3 && glyph && glyph[cy][cx % 4] === '1') {
        row[x] = 0x20;
      }
    }
    rows.push(row);
  }
  return encodePng(width, height, GREY, rows);
}

module.exports = { captchaPng };
