'use strict';
// The ShakeMap grid fixture: its size, its values and its holes survive gzip and base64.
const test = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { gridData, mmiAt } = require('../scenarios/shakemap_grid');

test('the grid fixture holds nx × ny little-endian floats with holes', () => {
  const grid = gridData(300, 200);
  assert.deepEqual([grid.nx, grid.ny, grid.bounds], [300, 200, [139, 36, 145, 40]]);
  const bytes = zlib.gunzipSync(Buffer.from(grid.float32Gzip, 'base64'));
  assert.equal(bytes.length, 300 * 200 * 4);
  const values = Array.from({ length: 300 * 200 }, (_, i) => bytes.readFloatLE(i * 4));
  const holes = values.filter(Number.isNaN).length;
  assert.ok(holes > 500 && holes < 6000, `${holes} holes`);
  assert.equal(values[0], Number.NaN, 'the south-west corner is a hole');
  const north = values[199 * 300 + 150];
  assert.ok(Math.abs(north - Math.fround(mmiAt(139 + (6 * 150) / 299, 40))) < 1e-6);
  assert.ok(Math.max(...values.filter((v) => !Number.isNaN(v))) > 8);
});
