'use strict';
// Live station frames: the wrapping the client unpacks, its lies, and times relative to the step.
const test = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { resourceStep, wrap, repeated } = require('../server/station_frames');
const scripts = require('../server/scripts');

const inflate = (data) => zlib.gunzipSync(Buffer.from(data.gzip, 'base64'));

test('a frame is wrapped as standard base64 of gzip with its byte size, or with the lie asked for', () => {
  const frames = { knet: { at: 1, rows: [['A', '東京', 35, 139, 1.5, 2]] }, snet: false };
  const honest = wrap(frames);
  assert.equal(honest.size, Buffer.byteLength(JSON.stringify(frames)));
  assert.deepEqual(JSON.parse(inflate(honest)), frames);
  assert.match(honest.gzip, /^[A-Za-z0-9+/]+=*$/);
  assert.equal(wrap(frames, { sizeDelta: -1 }).size, honest.size - 1);
  assert.equal(wrap(frames, { size: 0 }).size, 0);
  assert.equal(wrap(frames, { gzip: 'H4sI' }).gzip, 'H4sI');
});

test('relative times move the frame times and the seventh row element only', () => {
  const step = {
    type: 'stations',
    relativeTimes: true,
    expiresInMs: 5000,
    frames: { knet: { at: -100, validUntil: 60_000, rows: [['A', 'a', 1, 2, 3, 4], ['B', 'b', 1, 2, 3, 4, -50], ['C', 'c', 1, 2, 3, 4, null]] }, snet: false },
  };
  const played = resourceStep(step, 1_000_000);
  assert.equal(played.type, 'resource');
  assert.equal(played.expiresInMs, 5000);
  const frames = JSON.parse(inflate(played.data));
  assert.equal(frames.knet.at, 999_900);
  assert.equal(frames.knet.validUntil, 1_060_000);
  assert.deepEqual(frames.knet.rows.map((row) => row[6]), [undefined, 999_950, null]);
  assert.equal(frames.snet, false);
});

test("a repeating stations step plays until its end or the session's", () => {
  const steps = [{ at: 0, type: 'end' }, { at: 100, type: 'stations', everyMs: 1000, untilMs: 2100, frames: {} }, { at: 0, type: 'stations', everyMs: 400, frames: {} }];
  assert.deepEqual(repeated(steps, 1000).map((step) => `${step.type}@${step.at}`), ['end@0', 'stations@100', 'stations@0', 'stations@400', 'stations@800']);
  assert.deepEqual(repeated([steps[1]], 5000).map((step) => step.at), [100, 1100, 2100]);
  const script = scripts.checkScript({ streams: { 'stations.live': { sessionMs: 2500, steps: [steps[2]] } } });
  assert.equal(scripts.connectionPlan(script, 'stations.live', 0).steps.length, 7);
});
