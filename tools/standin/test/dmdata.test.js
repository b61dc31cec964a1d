'use strict';
// The DMDATA hosts: the authorisation round trip with PKCE, the API's answers
// and error shapes, and the realtime channel's messages.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { startStandin } = require('./support/standin_process');
const { call, form, openChannel } = require('./support/dmdata_client');
const { crc32 } = require('../server/dmdata_telegrams');

const SAMPLES = path.join(__dirname, '..', '..', '..', 'app', 'tests', 'support', 'data', 'jma_xml');

let standin;
let dmdata;
const auth = (request) => call(dmdata.authBase, standin.ca, request);
const api = (request) => call(dmdata.apiBase, standin.ca, request);
const control = async (route, body) => (await api({ method: body === undefined ? 'GET' : 'POST', path: `/_standin/dmdata/${route}`, body: body === undefined ? undefined : JSON.stringify(body) })).json;
const withKey = (key = dmdata.apiKey) => ({ authorization: `Basic ${Buffer.from(`${key}:`).toString('base64')}`, accept: 'application/json' });
const withToken = (token) => ({ authorization: `Bearer ${token}`, accept: 'application/json' });

test.before(async () => {
  standin = await startStandin();
  dmdata = standin.ready.dmdata;
});
test.after(() => standin.stop());
test.beforeEach(() => control('reset', {}));

function authorizationPath({ clientId = dmdata.clientId, redirect = 'http://127.0.0.1:41234/code', verifier, state = 'state-1' }) {
  const query = new URLSearchParams([
    ['client_id', clientId], ['response_type', 'code'], ['redirect_uri', redirect], ['response_mode', 'query'],
    ['scope', 'contract.list socket.start'], ['state', state], ['code_challenge_method', 'S256'],
    ['code_challenge', crypto.createHash('sha256').update(verifier).digest('base64url')],
  ]);
  return `/account/oauth2/v1/auth?${query}`;
}

async function authorize(options) {
  const answer = await auth({ path: authorizationPath(options) });
  assert.equal(answer.status, 302);
  return new URL(answer.headers.location);
}

test('the authorisation page sends the browser back with a code that only the right verifier redeems', async () => {
  const verifier = 'v'.repeat(64);
  const back = await authorize({ verifier });
  assert.equal(`${back.origin}${back.pathname}`, 'http://127.0.0.1:41234/code');
  assert.equal(back.searchParams.get('state'), 'state-1');
  const code = back.searchParams.get('code');
  const exchange = (codeVerifier) => auth({ method: 'POST', path: '/account/oauth2/v1/token', ...form({ grant_type: 'authorization_code', client_id: dmdata.clientId, code, redirect_uri: 'http://127.0.0.1:41234/code', code_verifier: codeVerifier }) });

  const wrong = await exchange('w'.repeat(64));
  assert.equal(wrong.status, 400);
  assert.equal(wrong.json.error_description, 'PKCE verification failed');
  // A refused code is spent, as a real server would treat a failed redemption.
  assert.equal((await exchange(verifier)).status, 400);

  const again = await authorize({ verifier });
  const tokens = (await auth({ method: 'POST', path: '/account/oauth2/v1/token', ...form({ grant_type: 'authorization_code', client_id: dmdata.clientId, code: again.searchParams.get('code'), redirect_uri: 'http://127.0.0.1:41234/code', code_verifier: verifier }) })).json;
  assert.equal(tokens.token_type, 'Bearer');
  assert.equal(tokens.expires_in, 3600);
  assert.equal((await api({ path: '/v2/contract', headers: withToken(tokens.access_token) })).status, 200);

  const refresh = (token) => auth({ method: 'POST', path: '/account/oauth2/v1/token', ...form({ grant_type: 'refresh_token', client_id: dmdata.clientId, refresh_token: token }) });
  const renewed = await refresh(tokens.refresh_token);
  assert.equal(renewed.status, 200);
  assert.notEqual(renewed.json.access_token, tokens.access_token);
  assert.equal((await refresh(tokens.refresh_token)).status, 400, 'a rotated refresh token is spent');

  assert.equal((await auth({ method: 'POST', path: '/account/oauth2/v1/revoke', ...form({ token: renewed.json.refresh_token }) })).status, 200);
  assert.equal((await refresh(renewed.json.refresh_token)).status, 400);
  const state = await control('state');
  assert.deepEqual(state.revoked, [renewed.json.refresh_token]);
  assert.deepEqual(state.findings.map((f) => f.rule), ['token-pkce']);
});

test('refusals reach the loopback redirect as error and description', async () => {
  await control('authorization', { refuse: 'access_denied' });
  const refused = await authorize({ verifier: 'x'.repeat(64), state: 's2' });
  assert.equal(refused.searchParams.get('error'), 'access_denied');
  assert.ok(refused.searchParams.get('error_description'));
  assert.equal(refused.searchParams.get('state'), 's2');
  assert.equal(refused.searchParams.get('code'), null);

  await control('authorization', { refuse: null });
  const unknown = await authorize({ verifier: 'x'.repeat(64), clientId: 'CId.nobody' });
  assert.equal(unknown.searchParams.get('error'), 'invalid_client');

  const elsewhere = await auth({ path: authorizationPath({ verifier: 'x'.repeat(64), redirect: 'https://evil.example/code' }) });
  assert.equal(elsewhere.status, 400, 'only a loopback redirect is followed');
});

test('the API answers an API key, refuses expired tokens with 401, and plays both error shapes', async () => {
  const contracts = await api({ path: '/v2/contract', headers: withKey() });
  assert.equal(contracts.status, 200);
  assert.deepEqual(contracts.json.items.map((c) => c.classification), ['eew.forecast', 'telegram.earthquake']);
  assert.equal((await api({ path: '/v2/contract', headers: withKey('dm-wrong') })).status, 401);

  const back = await authorize({ verifier: 'y'.repeat(64) });
  const tokens = (await auth({ method: 'POST', path: '/account/oauth2/v1/token', ...form({ grant_type: 'authorization_code', client_id: dmdata.clientId, code: back.searchParams.get('code'), redirect_uri: 'http://127.0.0.1:41234/code', code_verifier: 'y'.repeat(64) }) })).json;
  await control('expire-tokens', {});
  const expired = await api({ path: '/v2/contract', headers: withToken(tokens.access_token) });
  assert.equal(expired.status, 401);
  assert.deepEqual(expired.json.error, { message: 'Unauthorized.', code: 401 });

  const cases = [
    { fault: { host: 'api', path: '/v2/contract', status: 503, message: 'Busy.' }, status: 503 },
    { fault: { host: 'api', path: '/v2/contract', status: 403, message: 'No plan.', inBody: true }, status: 200 },
  ];
  for (const { fault, status } of cases) {
    await control('arm', fault);
    const answer = await api({ path: '/v2/contract', headers: withKey() });
    assert.equal(answer.status, status);
    assert.equal(answer.json.status, 'error');
    assert.deepEqual(answer.json.error, { message: fault.message, code: fault.status });
  }
  assert.equal((await api({ path: '/v2/contract', headers: withKey() })).status, 200, 'a fault is used once');
});

async function startSocket(body = { classifications: ['eew.forecast', 'telegram.earthquake'], types: ['VXSE45'], test: 'no', formatMode: 'raw', appName: 'Varnek' }) {
  return api({ method: 'POST', path: '/v2/socket', headers: { ...withKey(), 'content-type': 'application/json' }, body: JSON.stringify(body) });
}

test('a socket start gives a one-time ticket for the dmdata.v2 channel, which says start and answers to pings', async () => {
  const empty = await startSocket({ classifications: [], types: [], test: 'no', formatMode: 'raw', appName: 'Varnek' });
  assert.equal(empty.status, 400);
  assert.equal(empty.json.status, 'error');

  const ticket = (await startSocket()).json;
  assert.equal(ticket.status, 'ok');
  assert.match(ticket.websocket.url, /^wss:\/\/127\.0\.0\.1:\d+\/v2\/websocket\?ticket=/);
  const wrongProtocol = await openChannel(ticket.websocket.url, standin.ca, 'other.v1');
  assert.equal(wrongProtocol.refused, 400);
  assert.equal((await openChannel(ticket.websocket.url, standin.ca)).refused, 403, 'any attempt spends the ticket');
  await api({ method: 'DELETE', path: `/v2/socket/${ticket.websocket.id}`, headers: withKey() });

  const second = (await startSocket()).json;
  assert.equal((await startSocket()).status, 200);
  const channel = await openChannel(second.websocket.url, standin.ca);
  assert.equal(channel.protocol, 'dmdata.v2');
  await channel.until((c) => c.texts.length === 1);
  assert.equal(channel.texts[0].type, 'start');
  assert.equal(channel.texts[0].socketId, second.websocket.id);
  assert.equal((await openChannel(second.websocket.url, standin.ca)).refused, 403);

  await control('send', { ping: 5 });
  await channel.until((c) => c.texts.length === 2);
  assert.deepEqual(channel.texts[1], { type: 'ping', pingId: 5 });
  channel.sendText(JSON.stringify({ type: 'pong', pingId: '5' }));
  const state = await (async () => {
    for (;;) {
      const current = await control('state');
      if (current.received.length > 0) return current;
    }
  })();
  assert.deepEqual(state.received.map((t) => JSON.parse(t)), [{ type: 'pong', pingId: '5' }]);
  assert.deepEqual(state.findings.map((f) => f.rule), ['channel-subprotocol', 'channel-ticket', 'socket-one-at-a-time', 'channel-ticket']);

  assert.equal((await api({ method: 'DELETE', path: `/v2/socket/${second.websocket.id}`, headers: withKey() })).status, 200);
  await channel.until((c) => c.closed);
  const gone = await api({ method: 'DELETE', path: `/v2/socket/${second.websocket.id}`, headers: withKey() });
  assert.equal(gone.status, 404);
  assert.deepEqual(gone.json.error, { message: 'Socket not found.', code: 404 });
});

function unzipOne(bytes) {
  assert.equal(bytes.readUInt32LE(0), 0x04034b50);
  const packedSize = bytes.readUInt32LE(18);
  const start = 30 + bytes.readUInt16LE(26) + bytes.readUInt16LE(28);
  const data = zlib.inflateRawSync(bytes.subarray(start, start + packedSize));
  assert.equal(crc32(data), bytes.readUInt32LE(14));
  return data;
}

test('telegrams carry the official samples in each packing, errors can close the channel, and the VXSE45 series replays in order', async () => {
  assert.equal(crc32(Buffer.from('123456789')), 0xcbf43926);
  const channel = await openChannel((await startSocket()).json.websocket.url, standin.ca);
  await channel.until((c) => c.texts.length === 1);

  const sample = '32-35_01_03_240613_VXSE53.xml';
  const xml = fs.readFileSync(path.join(SAMPLES, sample));
  const unpack = {
    gzip: (m) => zlib.gunzipSync(Buffer.from(m.body, 'base64')),
    zip: (m) => unzipOne(Buffer.from(m.body, 'base64')),
    plain: (m) => Buffer.from(m.body, 'utf8'),
  };
  for (const [packing, read] of Object.entries(unpack)) {
    await control('send', { sample, packing });
    const message = (await channel.until((c) => c.texts.at(-1).type === 'data' && c.texts.at(-1).compression === (packing === 'plain' ? null : packing))).texts.at(-1);
    assert.equal(message.head.type, 'VXSE53');
    assert.equal(message.classification, 'telegram.earthquake');
    assert.equal(message.encoding, packing === 'plain' ? 'utf-8' : 'base64');
    assert.ok(read(message).equals(xml), packing);
    channel.texts.pop();
  }
  const bad = await api({ method: 'POST', path: '/_standin/dmdata/send', body: JSON.stringify({ sample: '../../../etc/passwd' }) });
  assert.equal(bad.status, 400);

  const count = (await control('replay', { packing: 'gzip' })).telegrams;
  assert.equal(count, 33);
  await channel.until((c) => c.texts.filter((t) => t.type === 'data').length === count);
  const serials = channel.texts.filter((t) => t.type === 'data').map((t) => {
    assert.equal(t.classification, 'eew.forecast');
    return /<Serial>(\d+)<\/Serial>/.exec(zlib.gunzipSync(Buffer.from(t.body, 'base64')).toString('utf8'))[1];
  });
  assert.deepEqual(serials, [...serials].sort((a, b) => a - b), 'forecasts in serial order');

  await control('send', { close: true });
  await channel.until((c) => c.closed);
  assert.deepEqual(channel.texts.at(-1), { type: 'error', close: true });
  assert.deepEqual((await control('state')).sockets, [], 'the closed channel ends its socket');
});
