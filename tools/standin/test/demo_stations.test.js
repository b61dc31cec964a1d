'use strict';
// The demo's live station frames: quiet first, then onsets that travel out from the epicentre
// at the travel table's P times, the peak after the S wave, quiet again after a minute.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ORIGIN_AT_MS, liveStationStream } = require('../scenarios/demo_stations');

// A table of straight rays: P at 6 km/s and S at 3.5 km/s over the epicentral distance, at
// depths 0 and 100 km alike.
function travelTable(folder) {
  const lines = [];
  for (const depth of [0, 100]) {
    for (let distance = 0; distance <= 300; distance += 10) {
      lines.push(`P ${(distance / 6).toFixed(3)} S ${(distance / 3.5).toFixed(3)} ${depth} ${distance}`);
    }
  }
  const file = path.join(folder, 'tjma2001.txt');
  fs.writeFileSync(file, `${lines.join('\n')}\n`);
  return file;
}

// Stations north of the epicentre at 0.3°, 0.9° and 3° (out of reach), and one of another network.
function stationList(folder) {
  const station = (code, lat, affi = '防災科学技術研究所') => ({ code, name: code, lat: String(lat), lon: '135.0', affi });
  const file = path.join(folder, 'stations.json');
  fs.writeFileSync(file, JSON.stringify([station('FAR', 36), station('NEAR', 33.3), station('MID', 33.9), station('JMA', 33.1, '気象庁')]));
  return file;
}

test('the shaking reaches each station at its P time after 20 s of quiet, and ends after a minute', () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'demo-stations-'));
  const quake = { epicenter: { latitude: 33.0, longitude: 135.0, depthKm: 10 }, magnitude: 6.5 };
  const { steps } = liveStationStream(stationList(folder), travelTable(folder), quake);
  const rowsAt = (ms) => {
    const step = steps.findLast((s) => s.at <= ms && (s.everyMs === undefined ? s.at === ms : ms <= (s.untilMs ?? Infinity)));
    return Object.fromEntries(step.frames.knet.rows.map((row) => [row[0], row[4]]));
  };
  const calm = rowsAt(0);
  assert.deepEqual(Object.keys(calm), ['MID', 'NEAR'], 'only NIED stations within reach, by code');
  assert.deepEqual(rowsAt(ORIGIN_AT_MS - 1), calm);
  // About 33 and 100 km away: P after 5.5 and 16.7 s, S after 9.5 and 28.6 s.
  const onsetS = (code) => {
    for (let t = 0; t < 60; t += 1) if (rowsAt(ORIGIN_AT_MS + t * 1000)[code] !== calm[code]) return t;
    return null;
  };
  assert.deepEqual([onsetS('NEAR'), onsetS('MID')], [6, 17]);
  const near = (t) => rowsAt(ORIGIN_AT_MS + t * 1000).NEAR;
  assert.ok(near(10) > near(7), 'the S wave shakes harder than the P wave');
  assert.ok(near(10) > 4 && near(10) < 6, `an M6.5 at 35 km: ${near(10)}`);
  assert.deepEqual(rowsAt(ORIGIN_AT_MS + 60_000), calm);
  assert.deepEqual(rowsAt(ORIGIN_AT_MS + 600_000), calm);
});
