'use strict';
// Product scopes served from their files, replaced while the stand-in runs,
// and the record of who closed each stream.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const base64url = require('../wire/base64url');
const { startStandin } = require('./support/standin_process');
const { ServiceClient } = require('./support/service_client');
const { verifyToken } = require('./support/feed_reader');
const { check } = require('../server/products');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'standin-products-'));
fs.writeFileSync(path.join(folder, 'tsunami.jma.json'), JSON.stringify({ data: [{ eventId: 'a' }] }));
fs.writeFileSync(path.join(folder, 'tsunami.nmefc.json'), JSON.stringify({ disabled: true }));

let standin;
let client;
let serverKeyRaw;
test.before(async () => {
  standin = await startStandin(['--products', folder]);
  serverKeyRaw = base64url.decode(standin.ready.serverKey, 32);
});
test.after(() => standin.stop());
test.beforeEach(async () => {
  client = new ServiceClient(standin);
  await client.call('POST', '/_standin/reset');
  await client.signIn();
});
test.afterEach(() => client.close());

const resourceData = (feed) => verifyToken(serverKeyRaw, feed.records()[0].part, 'varnek-resource+jwt').data;
const streams = async () => (await client.call('GET', '/_standin/state')).json.streams;

test('a file product stays open after its resource until the client closes it', async () => {
  const feed = await client.openStream({ scope: 'tsunami.jma' });
  await feed.until((f) => f.records().length >= 1);
  assert.deepEqual(resourceData(feed), [{ eventId: 'a' }]);
  assert.deepEqual(await streams(), [{ scope: 'tsunami.jma', closedBy: null }]);
  feed.close();
  for (let i = 0; i < 50 && (await streams())[0].closedBy === null; i += 1) await new Promise((r) => setImmediate(r));
  assert.deepEqual(await streams(), [{ scope: 'tsunami.jma', closedBy: 'client' }]);
});

test('a disabled product, a replaced one, timed resources with their ending, and unknown scopes', async () => {
  const off = await client.openStream({ scope: 'tsunami.nmefc' });
  await off.until((f) => f.ended);
  assert.deepEqual(off.records(), [{ type: 'resource_status', status: 'disabled' }]);

  const replaced = await client.call('POST', '/_standin/products', {
    body: { 'tsunami.noaa': { resources: [{ data: { at: 1 } }, { at: 20, data: { at: 2 } }], then: 'drop' }, 'tsunami.nmefc': null },
  });
  assert.equal(replaced.status, 200);
  const timed = await client.openStream({ scope: 'tsunami.noaa' });
  await timed.until((f) => f.ended);
  assert.equal(timed.records().length, 2);
  assert.notEqual(timed.error, null, 'a drop breaks the connection');
  assert.equal((await client.challenge({ scope: 'tsunami.nmefc' })).json.error, 'feed_source_unavailable');

  const refused = await client.call('POST', '/_standin/products', { body: { 'x.y': { data: 1, disabled: true } } });
  assert.equal(refused.status, 400);
  await client.call('POST', '/_standin/reset');
  await client.signIn();
  assert.equal((await client.challenge({ scope: 'tsunami.nmefc' })).status, 200, 'a reset brings the files back');
});

test('a refresh without a file of its own is served from the scope, one with a file from that file', async () => {
  const fresh = await client.openStream({ scope: 'tsunami.jma.refresh' });
  await fresh.until((f) => f.records().length >= 1);
  assert.deepEqual(resourceData(fresh), [{ eventId: 'a' }]);
  fresh.close();
  await client.call('POST', '/_standin/products', { body: { 'tsunami.jma.refresh': { data: [{ eventId: 'b' }] } } });
  const own = await client.openStream({ scope: 'tsunami.jma.refresh' });
  await own.until((f) => f.records().length >= 1);
  assert.deepEqual(resourceData(own), [{ eventId: 'b' }]);
  own.close();
  assert.equal((await client.challenge({ scope: 'tsunami.unknown.refresh' })).json.error, 'feed_source_unavailable');
});

test('relative times put each frame\'s "at" after the whole second the stream was asked for in', async () => {
  const frame = (at) => ({ at, values: [1, null, null, null, null, null, null] });
  await client.call('POST', '/_standin/products', {
    body: { 'waveform.knet.1': { relativeTimes: true, resources: [{ data: frame(-1000) }, { at: 10, data: frame(0) }], then: 'end' } },
  });
  const before = Math.floor(Date.now() / 1000) * 1000;
  const feed = await client.openStream({ scope: 'waveform.knet.1' });
  await feed.until((f) => f.ended);
  const after = Math.floor(Date.now() / 1000) * 1000;
  const ats = feed.records().map((record) => verifyToken(serverKeyRaw, record.part, 'varnek-resource+jwt').data.at);
  assert.equal(ats.length, 2);
  assert.equal(ats[1] - ats[0], 1000);
  assert.ok(ats[1] % 1000 === 0 && ats[1] >= before && ats[1] <= after, `${ats} served within ${before}..${after}`);
  const refused = await client.call('POST', '/_standin/products', { body: { 'x.y': { data: 1, relativeTimes: true } } });
  assert.equal(refused.status, 400);
});

test('offset times name tile frames by the aligned serving moment', async () => {
  const alignMs = 600_000;
  await client.call('POST', '/_standin/products', {
    body: { 'weather.rainviewer.2': { offsetTimes: { alignMs }, data: { frames: [
      { at: -alignMs, tileSource: 'wx-rainviewer-{at:unix}-{at:hex}', zoom: 7 },
      { at: 0, tileSource: 'wx-nowcast-{at:stamp}', images: [{ bytes: '', south: 1 }] },
    ], attribution: 'x' } } },
  });
  const before = Math.floor(Date.now() / alignMs) * alignMs;
  const feed = await client.openStream({ scope: 'weather.rainviewer.2' });
  await feed.until((f) => f.records().length === 1);
  const after = Math.floor(Date.now() / alignMs) * alignMs;
  const [older, latest] = resourceData(feed).frames;
  assert.ok(latest.at % alignMs === 0 && latest.at >= before && latest.at <= after);
  assert.equal(latest.at - older.at, alignMs);
  const seconds = older.at / 1000;
  assert.equal(older.tileSource, `wx-rainviewer-${seconds}-${seconds.toString(16).padStart(12, '0')}`);
  assert.equal(latest.tileSource, `wx-nowcast-${new Date(latest.at).toISOString().replace(/[-:T]/g, '').slice(0, 14)}`);
  assert.deepEqual(latest.images, [{ bytes: '', south: 1 }]);
  feed.close();
  const refused = await client.call('POST', '/_standin/products', { body: { 'x.y': { resources: [], offsetTimes: { alignMs: 1 } } } });
  assert.equal(refused.status, 400);
});

test('the committed products are valid', () => {
  const committed = path.join(__dirname, '..', 'products');
  const scopes = fs.readdirSync(committed).filter((name) => name.endsWith('.json'));
  // The typhoon products are built from the best tracks (scenarios/build_typhoons.js), the
  // weather products by scenarios/build_weather.js.
  const typhoons = scopes.filter((name) => name.startsWith('typhoon.'));
  // The ShakeMap events' products are built from their files (scenarios/shakemap_events.js).
  const shakemapEvents = scopes.filter((name) => /^shake\.(detail|grid|secondary)\./.test(name));
  // The intensity database's events are built from JMA's files (scenarios/jma_shindo_database.js).
  const shindoEvents = scopes.filter((name) => name.startsWith('shindo.event.'));
  // The moment-tensor images and CENC reports are built from GCMT and USGS files (build_moment_cenc.js).
  const momentCenc = scopes.filter((name) => /^(moment\.image|cenc\.report)\./.test(name));
  const weather = Object.keys(require('../scenarios/build_weather').products()).map((scope) => `${scope}.json`);
  assert.deepEqual(scopes.filter((name) => name.startsWith('weather.')).sort(), weather.sort());
  const built = [...typhoons, ...shakemapEvents, ...shindoEvents, ...momentCenc, ...weather];
  assert.deepEqual(scopes.filter((name) => !built.includes(name)).sort(), ['bulletins.jma.json', 'cenc.catalog.cn.json',
    'cenc.catalog.world.json', 'cenc.latest.json', 'moment.catalog.200.json',
    'shake.search.json', 'shindo.count.json', 'shindo.master.json', 'shindo.search.json', 'tsunami.jma.json', 'tsunami.nmefc.json', 'tsunami.noaa.json',
    'waveform.knet.3820320.json', 'waveform.knet.3820420.json', 'waveform.knet.3850620.json']);
  for (const name of scopes) check(name, JSON.parse(fs.readFileSync(path.join(committed, name), 'utf8')));
  const listed = typhoons.filter((name) => /^typhoon\.(active|year\.\d{4})\.json$/.test(name))
    .flatMap((name) => JSON.parse(fs.readFileSync(path.join(committed, name), 'utf8')).data);
  assert.ok(listed.length > 0);
  for (const brief of listed) assert.ok(typhoons.includes(`typhoon.track.${brief.id}.json`), `the track of ${brief.id}`);
});
