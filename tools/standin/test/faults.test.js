'use strict';
// Each fault of the stand-in and what a client sees of it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const base64url = require('../wire/base64url');
const { startStandin } = require('./support/standin_process');
const { ServiceClient } = require('./support/service_client');
const { verifyToken } = require('./support/feed_reader');

const script = {
  streams: {
    catalog: {
      sessionMs: 2_000,
      steps: [
        { at: 0, type: 'directory', sources: [] },
        { at: 0, type: 'list', kind: 'snapshot', source: 'jmaList', events: [] },
        { at: 0, type: 'status', source: 'emsc', status: 'disabled' },
        { at: 300, type: 'status', source: 'usgs', status: 'unavailable' },
      ],
    },
    'scripted.drop': { connections: [{ faults: { dropAfterFrames: 1 } }, {}], steps: [{ at: 0, type: 'disabled' }, { at: 0, type: 'disabled' }, { at: 0, type: 'end' }] },
    'scripted.cut': { steps: [{ at: 0, type: 'disabled' }, { at: 100, type: 'cut' }] },
  },
};
const scriptFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'standin-faults-')), 'script.json');
fs.writeFileSync(scriptFile, JSON.stringify(script));

let standin;
let client;
test.before(async () => {
  standin = await startStandin(['--script', scriptFile]);
});
test.after(() => standin.stop());
test.beforeEach(async () => {
  client = new ServiceClient(standin);
  await client.call('POST', '/_standin/reset');
  await client.signIn();
});
test.afterEach(() => client.close());

const arm = async (fault) => assert.equal((await client.call('POST', '/_standin/arm', { body: fault })).status, 200);
const serverKey = () => base64url.decode(standin.ready.serverKey, 32);

test('frame faults end or spoil the session where they are armed', async (t) => {
  const cases = [
    ['drop after frame 1', { dropAfterFrames: 1 }, 1, /NGHTTP2_INTERNAL_ERROR/],
    ['bad tag at frame 2', { badTagAt: 2 }, 1, /authenticate/],
    ['bad sequence at frame 2', { badSequenceAt: 2 }, 1, /Catalog sequence/],
    ['frame 1 sent twice', { replayFrameAt: 1 }, 1, /Catalog sequence/],
    ['handshake signed by another key', { badSignature: 'handshake' }, 0, /Catalog signature/],
  ];
  for (const [name, fault, itemsBefore, error] of cases) {
    await t.test(name, async () => {
      await arm({ on: 'stream', ...fault });
      const feed = await client.openStream();
      await feed.until((f) => f.ended || f.error);
      assert.match(String(feed.error?.message), error);
      assert.equal(feed.items.length, itemsBefore);
    });
  }
});

test('bad signatures of the directory and the list, a stall, the next connection clean', async () => {
  await arm({ on: 'stream', badSignature: 'directory' });
  await arm({ on: 'stream', badSignature: 'list' });
  for (const index of [0, 1]) {
    const feed = await client.openStream();
    await feed.until((f) => f.items.length >= 2);
    const record = feed.records()[index];
    assert.throws(() => verifyToken(serverKey(), record.data, record.type === 'sources' ? 'varnek-sources+jwt' : 'varnek-feed+jwt'), /Catalog signature/);
    feed.close();
  }
  const clean = await client.openStream();
  await clean.until((f) => f.items.length >= 2);
  assert.doesNotThrow(() => verifyToken(serverKey(), clean.records()[1].data, 'varnek-feed+jwt'));
  clean.close();

  await arm({ on: 'stream', stallAfterFrames: 2 });
  const stalled = await client.openStream();
  await stalled.until((f) => f.items.length >= 2);
  // The status due at 300 ms is what the stall holds back; the limit is a ceiling, not a timing.
  const deadline = Date.now() + 20_000;
  while ((await client.call('GET', '/_standin/state')).json.withheldFrames < 1) {
    assert.ok(Date.now() < deadline, 'the stalled stream held nothing back within 20 s');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.equal(stalled.items.length, 2, 'nothing after the stall, not even the status at 300 ms');
  assert.equal(stalled.ended, false);
  stalled.close();
});

test('a scripted fault applies per connection', async () => {
  const first = await client.openStream({ scope: 'scripted.drop' });
  await first.until((f) => f.ended);
  assert.equal(first.items.length, 1);
  assert.ok(first.error);
  const second = await client.openStream({ scope: 'scripted.drop' });
  await second.until((f) => f.ended);
  assert.equal(second.error, null);
  assert.equal(second.items.length, 2);
});

test('a test picks the connection a stream plays next', async () => {
  const dropped = await client.openStream({ scope: 'scripted.drop' });
  await dropped.until((f) => f.ended);
  const picked = await client.call('POST', '/_standin/connections', { body: { 'scripted.drop': 0 } });
  assert.equal(picked.status, 200);
  const again = await client.openStream({ scope: 'scripted.drop' });
  await again.until((f) => f.ended);
  assert.ok(again.error, 'the first connection, dropped after a frame, once more');
  assert.equal(again.items.length, 1);
  const next = await client.openStream({ scope: 'scripted.drop' });
  await next.until((f) => f.ended);
  assert.equal(next.error, null, 'then on from there');
  for (const body of [{}, { 'scripted.drop': -1 }, { 'scripted.drop': 1.5 }, { 'scripted.drop': '1' }]) {
    assert.equal((await client.call('POST', '/_standin/connections', { body })).status, 400, JSON.stringify(body));
  }
});

test('a cut ends the whole connection, not only its stream', async () => {
  const cut = await client.openStream({ scope: 'scripted.cut' });
  await cut.until((f) => f.ended);
  assert.equal(cut.items.length, 1);
  assert.ok(cut.error);
  assert.ok(client.session.destroyed || client.session.closed, 'the client must connect anew');
});

test('challenge faults give challenges a client must refuse', async () => {
  const honest = (await client.challenge()).json;
  const cases = [
    ['expired', (c) => c.expiresAt <= Date.now()],
    ['farFuture', (c) => c.expiresAt - Date.now() > 60_000],
    ['otherBuild', (c) => c.build === 85],
    ['otherPlatform', (c) => c.platform !== 'windows'],
    ['otherDevice', (c) => c.deviceId !== honest.deviceId],
    ['otherKey', (c) => c.feedKey !== client.installation.publicText && base64url.isKeyText(c.feedKey)],
    ['otherScope', (c) => c.scope !== null],
    ['reusedNonce', (c, previous) => c.nonce === previous.nonce],
  ];
  let previous = honest;
  for (const [fault, spoiledAsSaid] of cases) {
    await arm({ on: 'challenge', challenge: fault });
    const challenge = (await client.challenge()).json;
    assert.ok(spoiledAsSaid(challenge, previous), fault);
    previous = challenge;
  }
  const after = (await client.challenge()).json;
  assert.ok(after.build === 86 && after.scope === null && after.nonce !== previous.nonce, 'each fault is used once');
});

test('any status and code, Retry-After, another content type, a delay', async () => {
  await arm({ on: 'api', status: 503, code: 'account_maintenance' });
  const refused = await client.call('GET', '/v1/client-config');
  assert.deepEqual([refused.status, refused.json], [503, { error: 'account_maintenance' }]);
  assert.equal((await client.call('GET', '/v1/client-config')).status, 200);

  await arm({ on: 'api', path: '/v1/accounts/me', status: 403, code: 'device_blocked' });
  assert.equal((await client.call('GET', '/v1/client-config')).status, 200, 'another path passes');
  assert.equal((await client.call('GET', '/v1/accounts/me')).status, 403);

  await arm({ on: 'api', status: 429, code: 'rate_limited', retryAfter: 7 });
  assert.equal((await client.call('GET', '/v1/accounts/me')).headers['retry-after'], '7');

  await arm({ on: 'challenge', status: 401, code: 'session_expired' });
  assert.deepEqual((await client.challenge()).json, { error: 'session_expired' });

  await arm({ on: 'stream', contentType: 'application/json' });
  const other = await client.openStream();
  await other.response;
  assert.equal(other.headers['content-type'], 'application/json');
  other.close();

  await arm({ on: 'stream', delayMs: 400 });
  const started = Date.now();
  const slow = await client.openStream();
  await slow.response;
  assert.ok(Date.now() - started >= 400);
  slow.close();

  const bad = await client.call('POST', '/_standin/arm', { body: { on: 'stream', badTagAt: -1 } });
  assert.deepEqual([bad.status, bad.json], [400, { error: '"badTagAt" must be a whole number' }]);
});
