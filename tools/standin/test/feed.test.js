'use strict';
// Feed streams of the stand-in read by a client that verifies and decrypts
// every frame, and the refusals of the challenge and stream requests.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const zlib = require('node:zlib');
const base64url = require('../wire/base64url');
const { startStandin } = require('./support/standin_process');
const { ServiceClient, apiHeaders } = require('./support/service_client');
const { verifyToken } = require('./support/feed_reader');

const event = { id: 'e1', originAt: -5_000, reportedAt: -1_000, epicenter: { name: '豊後水道', latitude: 33.2, longitude: 132.4, depthKm: 50 }, magnitude: 6.4, maxIntensity: '6-' };
const script = {
  streams: {
    catalog: {
      sessionMs: 1_500,
      steps: [
        { at: 0, type: 'directory', sources: [{ id: 'wolfxEew', label: 'JMA', kind: 'alert' }] },
        { at: 0, type: 'list', kind: 'alerts', source: 'wolfxEew', events: [event], relativeTimes: true },
        { at: 50, type: 'status', source: 'emsc', status: 'unavailable' },
        { at: 50, type: 'replay' },
      ],
    },
    'cenc.latest': {
      steps: [
        { at: 0, type: 'resource', data: { big: 'x'.repeat(300) }, pieceChars: 100 },
        { at: 0, type: 'resource', data: { packed: [1, 2, 3] }, gzip: true },
        { at: 0, type: 'disabled' },
        { at: 0, type: 'end' },
      ],
    },
    'shake.search': { steps: [{ at: 0, type: 'resource', data: [] }, { at: 0, type: 'end' }] },
    'media.nhk': { steps: [{ at: 0, type: 'media', packets: 2 }, { at: 0, type: 'end' }] },
    'media.live': { steps: [{ at: 0, type: 'live' }] },
    'quiet.scope': { heartbeatMs: 150, sessionMs: 1500, steps: [] },
    'peer.listen': { steps: [{ at: 0, type: 'peer', record: { type: 'peer_ready', peer: 'p1' } }, { at: 0, type: 'end' }] },
  },
};
const scriptFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'standin-feed-')), 'script.json');
fs.writeFileSync(scriptFile, JSON.stringify(script));

let standin;
let client;
let serverKeyRaw;
test.before(async () => {
  standin = await startStandin(['--script', scriptFile]);
  serverKeyRaw = base64url.decode(standin.ready.serverKey, 32);
});
test.after(() => standin.stop());
test.beforeEach(async () => {
  client = new ServiceClient(standin);
  await client.call('POST', '/_standin/reset');
  await client.signIn();
});
test.afterEach(() => client.close());

const arm = (fault) => client.call('POST', '/_standin/arm', { body: fault });

test('the catalog stream: signed directory and list, status, a replayed list, then the session ends', async () => {
  const feed = await client.openStream();
  await feed.until((f) => f.ended, 4_000);
  assert.equal(feed.error, null);
  assert.equal(feed.headers['content-type'], 'application/vnd.varnek.feed.v2');
  const records = feed.records();
  assert.deepEqual(records.map((r) => r.type), ['sources', 'alerts', 'status', 'alerts']);
  const directory = verifyToken(serverKeyRaw, records[0].data, 'varnek-sources+jwt');
  assert.equal(directory.expiresAt - directory.issuedAt, 120_000);
  const list = verifyToken(serverKeyRaw, records[1].data, 'varnek-alerts+jwt');
  assert.equal(list.schema, 'varnek.alerts.v1');
  assert.equal(list.expiresAt - list.sourceAt, 120_000);
  assert.equal(list.sequence, 1);
  assert.equal(list.events[0].originAt, list.sourceAt - 5_000);
  assert.equal(records[3].data, records[1].data, 'the replay resends the same signed list');
  assert.ok(feed.handshake.expiresAt - Date.now() <= 1_500);

  const next = await client.openStream();
  await next.until((f) => f.items.length >= 2);
  assert.equal(verifyToken(serverKeyRaw, next.records()[1].data, 'varnek-alerts+jwt').sequence, 2, 'sequences grow across connections');
  next.close();
});

test('resources in pieces, compressed resources, the switched-off scope, media and peer records', async () => {
  const feed = await client.openStream({ scope: 'cenc.latest' });
  await feed.until((f) => f.ended);
  assert.equal(feed.error, null);
  const records = feed.records();
  const pieces = records.filter((r) => r.type === 'resource' && r.count > 1);
  assert.ok(pieces.length >= 4 && pieces.every((p, i) => p.index === i && p.count === pieces.length));
  assert.ok(pieces.slice(0, -1).every((p) => p.part.length === 100));
  const joined = verifyToken(serverKeyRaw, pieces.map((p) => p.part).join(''), 'varnek-resource+jwt');
  assert.equal(joined.scope, 'cenc.latest');
  assert.deepEqual(joined.data, { big: 'x'.repeat(300) });
  const packed = verifyToken(serverKeyRaw, records[pieces.length].part, 'varnek-resource+jwt');
  assert.equal(packed.encoding, 'gzip-json');
  const expanded = zlib.gunzipSync(base64url.decode(packed.data));
  assert.equal(expanded.length, packed.bytes);
  assert.deepEqual(JSON.parse(expanded), { packed: [1, 2, 3] });
  assert.deepEqual(records.at(-1), { type: 'resource_status', status: 'disabled' });

  const media = await client.openStream({ scope: 'media.nhk' });
  await media.until((f) => f.ended);
  const block = media.items[0];
  assert.equal(block.length, 1 + 2 * 188);
  assert.deepEqual([block[0], block[1], block[189]], [0x54, 0x47, 0x47]);

  const peer = await client.openStream({ scope: 'peer.listen.p1' });
  await peer.until((f) => f.ended);
  assert.deepEqual(peer.records(), [{ type: 'peer_ready', peer: 'p1' }]);
});

test('the live scope streams the test video in blocks of whole packets until the client leaves', async () => {
  const live = await client.openStream({ scope: 'media.live' });
  const packetsIn = (f) => f.items.reduce((sum, block) => sum + (block.length - 1) / 188, 0);
  // About two seconds of the film: enough for the tables, a keyframe and sound.
  await live.until((f) => packetsIn(f) >= 1_200);
  assert.equal(live.error, null);
  for (const block of live.items) {
    const packets = (block.length - 1) / 188;
    assert.ok(block[0] === 0x54 && Number.isInteger(packets) && packets >= 1 && packets <= 256, `block of ${block.length} bytes`);
    for (let i = 0; i < packets; i += 1) assert.equal(block[1 + i * 188], 0x47);
  }
  const stream = Buffer.concat(live.items.map((block) => block.subarray(1)));
  const probe = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name', '-of', 'csv=p=0', '-'], { input: stream });
  // ffprobe lists each stream again under its program: the codecs, once each.
  const codecs = new Set(probe.stdout.toString('utf8').split('\n').filter(Boolean));
  assert.deepEqual([...codecs].sort(), ['aac', 'h264']);

  live.close();
  const deadline = Date.now() + 20_000;
  const closedBy = async () => (await client.call('GET', '/_standin/state')).json.streams.find((s) => s.scope === 'media.live').closedBy;
  while ((await closedBy()) !== 'client') {
    assert.ok(Date.now() < deadline, 'the stand-in did not see the client leave within 20 s');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
});

test('a stream with nothing to say sends heartbeats until its session ends', async () => {
  const feed = await client.openStream({ scope: 'quiet.scope' });
  await feed.until((f) => f.ended);
  assert.equal(feed.error, null);
  const records = feed.records();
  // A loaded machine runs the heartbeat timer late, never early: fewer than ten may come, never more.
  assert.ok(records.length >= 2 && records.length <= 10, `${records.length} heartbeats`);
  assert.ok(records.every((r) => r.type === 'heartbeat'));
});

test('a query scope key must be the hash of its input', async () => {
  const input = JSON.stringify({ lat: 33.2 });
  const digest = base64url.encode(crypto.createHash('sha256').update(input).digest());
  for (const key of [`shake.search.${digest}`, `shake.search.${digest}.refresh`]) {
    const feed = await client.openStream({ scope: key, input });
    await feed.until((f) => f.ended);
    assert.equal(feed.error, null, key);
    assert.equal(verifyToken(serverKeyRaw, feed.records()[0].part, 'varnek-resource+jwt').scope, key);
  }
  const wrong = await client.openStream({ scope: `shake.search.${digest}`, input: '{}' });
  assert.deepEqual(wrong.refused.json, { error: 'invalid_feed_scope' });
});

test('refusals: no session, unbound key, spent nonce, a proof signed over the URL with its port', async () => {
  const anonymous = new ServiceClient(standin);
  assert.deepEqual([(await anonymous.challenge()).status, (await anonymous.challenge()).json], [401, { error: 'session_expired' }]);
  anonymous.close();
  const unbound = new ServiceClient(standin);
  await unbound.signIn(undefined, { bindKey: false });
  assert.deepEqual((await unbound.challenge()).json, { error: 'feed_key_required' });
  unbound.close();

  const challenge = (await client.challenge()).json;
  const body = { nonce: challenge.nonce, signature: client.proofSignature(challenge, client.installation.publicText), keyAgreement: client.installation.publicText };
  const headers = apiHeaders({ token: client.token, body, accept: 'application/vnd.varnek.feed.v2', extra: { 'x-varnek-feed-capabilities': 'catalog-sources-v1' } });
  assert.equal((await client.call('POST', '/v2/feeds/stream', { body, headers })).status, 200);
  const again = await client.call('POST', '/v2/feeds/stream', { body, headers });
  assert.deepEqual(again.json, { error: 'feed_challenge_used' });

  await client.call('POST', '/_standin/reset');
  await client.signIn();
  const withPort = await client.openStream({ proofUrl: `${standin.ready.baseUrl}/v2/feeds/stream` });
  await withPort.until((f) => f.ended);
  assert.equal(withPort.headers[':status'], 403);
  assert.deepEqual(JSON.parse(Buffer.concat(withPort.chunks)), { error: 'feed_proof_invalid' });
  const findings = (await client.call('GET', '/_standin/findings')).json.findings;
  assert.deepEqual(findings.map((f) => [f.rule, f.detail]), [['proof', 'the proof does not verify; it verifies when signed over the stream URL with the port']]);
});
