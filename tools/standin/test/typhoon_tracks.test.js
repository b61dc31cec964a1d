'use strict';
// The typhoon products' rules on lines of the public best tracks' own layouts.
const test = require('node:test');
const assert = require('node:assert/strict');
const tracks = require('../scenarios/typhoon_tracks');

const JMA_HEADER = '66666 1821  003 0027 1821 1 0                 JEBI              20181019        ';

test('JMA radii put the long radius in the quadrants of the direction code, in km, NE SE NW SW', () => {
  assert.deepEqual(tracks.jmaRadii(1, 100, 50), [185, 93, 93, 93], '1: north-east');
  assert.deepEqual(tracks.jmaRadii(4, 100, 50), [93, 185, 93, 185], '4: south, both southern quadrants');
  assert.deepEqual(tracks.jmaRadii(9, 60, 60), [111, 111, 111, 111], '9: a circle');
  assert.equal(tracks.jmaRadii(0, 0, 0), null, 'no radius');
});

test('IBTrACS radii come NE SE SW NW and leave in the feed order NE SE NW SW', () => {
  assert.deepEqual(tracks.ibtracsRadii(60, 70, 80, 90), [111, 130, 167, 148]);
  assert.equal(tracks.ibtracsRadii(60, null, 80, 90), null);
  assert.equal(tracks.ibtracsRadii(0, 0, 0, 0), null);
});

test('a best track with CRLF ends and a line padded with blanks reads by column', () => {
  const text = [
    JMA_HEADER,
    '18082618 002 2 110 1605 1008     000                                            ',
    // Padded to 104 characters, as line 230 of the 2015-2021 excerpt.
    '18090402 002 5 333 1342  950     085     20120 0040 20300 0120         #        '.padEnd(104),
    '18090500 002 6 465 1390  976     000',
  ].join('\r\n');
  const [storm] = tracks.readJmaBestTrack(text);
  assert.equal(storm.number, '1821');
  assert.equal(storm.name, 'JEBI');
  assert.equal(storm.points.length, 3);
  const [first, landfall, extratropical] = storm.points;
  assert.equal(first.at, Date.UTC(2018, 7, 26, 18));
  assert.deepEqual([first.lat, first.lon, first.pressure, first.windKt, first.radius7], [11, 160.5, 1008, 0, null]);
  assert.equal(landfall.landfall, true);
  assert.deepEqual(landfall.radius10, [222, 222, 74, 74], '2: east, both eastern quadrants');
  assert.deepEqual(landfall.radius7, [556, 556, 222, 222]);
  assert.equal(extratropical.grade, 6);
});

test('grades and forces follow the wind in m/s on the Chinese scale', () => {
  const cases = [
    [0, false, { grade: 'td', power: null, speed: null }],
    [30, false, { grade: 'td', power: 7, speed: 15.4 }],
    [34, false, { grade: 'ts', power: 8, speed: 17.5 }],
    [50, false, { grade: 'sts', power: 10, speed: 25.7 }],
    [65, false, { grade: 'ty', power: 12, speed: 33.4 }],
    [85, false, { grade: 'sty', power: 14, speed: 43.7 }],
    [105, false, { grade: 'superTy', power: 16, speed: 54 }],
    [60, true, { grade: 'unknown', power: null, speed: null }],
  ];
  for (const [kt, extratropical, expected] of cases) assert.deepEqual(tracks.strength(kt, extratropical), expected, `${kt} kt`);
});

test('IBTrACS cells of a single blank are nothing, and storms split where the name changes', () => {
  const text = [
    'time,latitude,longitude,name,basin,wind,pressure,status',
    ' ,degrees_north,degrees_east, , ,kts,mb, ',
    '2024-07-20 00:00:00,20.0,130.0,GAEMI,WP,30,1000,TD',
    '2024-07-20 03:00:00,20.5,129.5,GAEMI,WP, , ,TS',
    '2024-07-20 06:00:00,21.0,129.0,GAEMI,WP,40,990,TS',
    '2024-07-21 00:00:00,15.0,140.0,UNNAMED,WP,25,1004,TD',
  ].join('\n');
  const storms = tracks.readIbtracsClean(text);
  assert.deepEqual(storms.map((s) => [s.name, s.points.length]), [['GAEMI', 3], ['UNNAMED', 1]]);
  assert.deepEqual([storms[0].points[1].windKt, storms[0].points[1].pressure], [0, null]);
  const numbered = tracks.numberIbtracs(storms, 2024);
  assert.deepEqual(numbered.map((n) => [n.id, n.named]), [['202401', true], ['2024AA', false]]);
});

test('a track moves from the point before, forecasts its own later positions and names its landfalls', () => {
  const at = (h) => Date.UTC(2024, 6, 20, h);
  const point = (h, lat, lon, landfall = false) => ({
    at: at(h), lat, lon, windKt: 70, pressure: 960, extratropical: false, radius7: null, radius10: null, landfall,
  });
  const { brief, track } = tracks.feedTrack({
    id: '202403', name: 'GAEMI', isActive: false, agency: '日本', cities: [['宜兰', 24.75, 121.75], ['福州', 26.06, 119.3]],
    points: [point(0, 23.0, 123.0), point(24, 24.0, 122.0, true), point(48, 26.0, 119.5)],
  });
  assert.deepEqual(brief, { id: '202403', name: 'GAEMI', enName: null, start: at(0), end: at(48), isActive: false });
  assert.equal(track.points[0].moveSpeed, null);
  assert.equal(track.points[1].moveDirection, '西北');
  assert.equal(track.points[1].moveSpeed, 6);
  assert.deepEqual(track.points[0].forecasts[0].points.map((p) => p.at), [at(24), at(48)]);
  assert.equal(track.points[0].forecasts[0].agency, '日本');
  assert.deepEqual(track.points[2].forecasts, []);
  assert.deepEqual(track.landings, [{ lat: 24, lon: 122, at: at(24), address: '宜兰', info: null }]);
});
