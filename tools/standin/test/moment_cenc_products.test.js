'use strict';
// The stand-in's moment-tensor and CENC products: read from the GCMT and USGS files as the
// rules say, and the committed products are what the builder makes of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { readNdk } = require('../scenarios/ndk');
const { hypocentreMagnitude } = require('../scenarios/gcmt_products');
const { build, files, differences, DEFAULT_DATA } = require('../scenarios/build_moment_cenc');

const products = build(DEFAULT_DATA);
const OBSPY = path.join(DEFAULT_DATA, 'gcmt', 'obspy-test-ndk');
const readObspy = (name) => readNdk(fs.readFileSync(path.join(OBSPY, name), 'utf8'));

test('the committed products are the ones the GCMT and USGS files build', () => {
  assert.deepEqual(differences(files(products)), []);
});

test('NDK: sound files read whole, each damaged record is rejected alone', () => {
  assert.equal(readObspy('multiple_events.ndk').records.length, 6);
  const chile = readObspy('C200604092050A.ndk').records[0];
  assert.equal(chile.id, 'C200604092050A');
  assert.equal(chile.hypocentre.time, Date.parse('2006-04-09T20:50:46.000Z'));
  assert.deepEqual(chile.axes.plane1, { strike: 49, dip: 30, rake: 106 });
  const shifted = readObspy('faulty_cmt_timestamp.ndk');
  assert.deepEqual([shifted.records.length, shifted.records[0].centroid.timestamp], [1, 'O-0000000000000']);
  const damaged = readObspy('faulty_multiple_events.ndk');
  assert.deepEqual(damaged.records.map((record) => record.id), ['C201303010329A']);
  assert.deepEqual(damaged.rejected.map((r) => r.line), [6, 11, 16, 21, 26, 31]);
  assert.match(damaged.rejected[0].reason, /12:73/);
  assert.match(damaged.rejected[3].reason, /CMT type 5/);
  assert.match(damaged.rejected[5].reason, /C4013/);
  for (const name of ['faulty_invalid_date.ndk', 'faulty_invalid_latitude.ndk', 'faulty_infeasible_latitude.ndk']) {
    const read = readObspy(name);
    assert.deepEqual([read.records.length, read.rejected.length], [0, 1], name);
  }
});

test('the catalogue: the newest 200 of 860, Mw from M0, DC and CLVD by the ε rule', () => {
  const list = products['moment.catalog.200'].data;
  assert.equal(list.length, 200);
  assert.ok(list.every((item) => item.fullCount === 860));
  for (let i = 1; i < list.length; i += 1) assert.ok(list[i - 1].eventTime >= list[i].eventTime);
  assert.deepEqual([list[0].mtId, list[0].eventUnid, list.at(-1).mtId], [860, 'C201909220732A', 661]);
  const yamagata = list.find((item) => item.eventUnid === 'C201906181322A');
  // M0 6.675e25 dyn·cm: ⅔(25.824 − 16.1) = 6.48.
  assert.deepEqual([yamagata.mw, yamagata.m0, yamagata.m0Exponent], [6.48, 6.675, 18]);
  // Eigenvalues 6.53, 0.293, −6.819: ε = −0.293/6.819, CLVD 2|ε| = 8.6 %.
  assert.deepEqual([yamagata.percentDc, yamagata.percentClvd, yamagata.percentIso], [91.4, 8.6, 0]);
  assert.deepEqual([yamagata.eventMagnitude, yamagata.eventMagnitudeType], [6.4, 'Ms']);
  assert.equal(yamagata.centroidTime - yamagata.eventTime, 6400);
  assert.deepEqual([yamagata.strike1, yamagata.dip1, yamagata.rake1, yamagata.tPlunge], [26, 25, 85, 70]);
});

test('the images: drawn balls, one damaged base64, one that is no picture', () => {
  const images = Object.keys(products).filter((scope) => scope.startsWith('moment.image.'));
  assert.equal(images.length, 13);
  const png = Buffer.from(products['moment.image.728'].data.png, 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.equal(png.readUInt32BE(16), 200);
  assert.equal(zlib.crc32(png.subarray(12, 29)), png.readUInt32BE(29));
  assert.match(products['moment.image.850'].data.png, /\*/);
  assert.equal(Buffer.from(products['moment.image.849'].data.png, 'base64').toString(), 'GCMT publishes no pictures');
});

test('the CENC catalogues: NDK hypocentres with Ms else mb, the four USGS events, China by its box', () => {
  const world = products['cenc.catalog.world'].data;
  const china = products['cenc.catalog.cn'].data;
  assert.equal(world.length, 864);
  assert.deepEqual(world[0].id, 904);
  assert.ok(world.filter((event) => event.id <= 860).every((event) => event.magType === 'Ms'));
  // Every line of the quick-CMT file gives Ms; ObsPy's Mindanao line gives mb only.
  const mindanao = readObspy('multiple_events.ndk').records.find((record) => record.id === 'C201303020011A');
  assert.deepEqual(hypocentreMagnitude(mindanao.hypocentre), { magnitude: 5.1, type: 'mb' });
  assert.ok(china.length > 0 && china.length < world.length);
  assert.ok(china.every((e) => e.latitude >= 15 && e.latitude <= 55 && e.longitude >= 70 && e.longitude <= 140));
  assert.ok(china.some((e) => e.id === 728), 'off Yamagata');
});

test('the reports: degree d rings on MMI d − 0.5, stations with their MMI, Sumatra empty', () => {
  const report = (id) => products[`cenc.report.${id}`].data;
  const nevada = report(904);
  assert.deepEqual([...new Set(nevada.polygons.map((p) => p.degree))], [2, 3, 4]);
  assert.ok(nevada.polygons.every((p) => p.threshold === p.degree - 0.5 && p.ring.length >= 4));
  assert.equal(nevada.stations.length, 329);
  assert.notEqual(nevada.description, '');
  const kuril = report(902);
  assert.deepEqual([...new Set(kuril.polygons.map((p) => p.degree))], [4]);
  assert.deepEqual([kuril.stations.length, report(901).stations.length], [0, 3]);
  for (const { ring } of kuril.polygons) assert.deepEqual(ring[0], ring.at(-1));
  const sumatra = report(903);
  assert.deepEqual([sumatra.description, sumatra.polygons, sumatra.stations], ['', [], []]);
});

test('the latest-report stream: nothing yet, then the newest event with its own report, then a drop', () => {
  const latest = products['cenc.latest'];
  assert.deepEqual(latest.resources.map((resource) => resource.data.event?.id ?? null), [null, 904]);
  assert.deepEqual(latest.resources[1].data.report, products['cenc.report.904'].data);
  assert.deepEqual(latest.resources[1].data.event, products['cenc.catalog.world'].data[0]);
  assert.equal(latest.then, 'drop');
});
