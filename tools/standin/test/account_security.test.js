'use strict';
// Two-step verification, devices, backups and the profile's checks of an account.
const test = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { startStandin } = require('./support/standin_process');
const { ServiceClient, apiHeaders } = require('./support/service_client');
const twoStep = require('../server/two_step');
const { MAX_AVATAR_BYTES } = require('../server/account_security');

let standin;
let client;
test.before(async () => {
  standin = await startStandin();
});
test.after(async () => {
  await standin.stop();
});
test.beforeEach(async () => {
  client = new ServiceClient(standin);
  await client.call('POST', '/_standin/reset');
});
test.afterEach(() => client.close());

const state = async () => (await client.call('GET', '/_standin/state')).json;
const codeNow = (secret) => twoStep.codeAt(base32Bytes(secret), twoStep.stepAt(Date.now()));

function base32Bytes(text) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = 0;
  let value = 0;
  const bytes = [];
  for (const char of text) {
    value = (value << 5) | alphabet.indexOf(char);
    bits += 5;
    if (bits >= 8) {
      bytes.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(bytes);
}

// Signs in from a device (its header), answering the second step with `code` when asked.
async function signInFrom(device, { user, password, code } = {}) {
  const headers = (body) => apiHeaders({ body, extra: { 'x-varnek-device': device } });
  const captcha = await client.call('GET', '/v1/accounts/captcha');
  const body = { username: user, password, captchaId: captcha.json.id, captchaCode: standin.ready.demoAccount.captcha, rememberDays: 1 };
  let answer = await client.call('POST', '/v1/accounts/login', { body, headers: headers(body) });
  if (answer.json.challenge && code !== undefined) {
    const verify = { challenge: answer.json.challenge, code };
    answer = await client.call('POST', '/v1/accounts/login/verify', { body: verify, headers: headers(verify) });
  }
  return answer;
}

const asUser = async (username) => {
  await client.call('POST', '/_standin/accounts', { body: { username, password: 'pw' } });
  const answer = await signInFrom('desk', { user: username, password: 'pw' });
  client.token = answer.json.token;
};

test('one-time codes and base32 follow the RFCs\' vectors', () => {
  const key = Buffer.from('12345678901234567890');
  const vectors = [[59, '94287082'], [1111111109, '07081804'], [1111111111, '14050471'], [1234567890, '89005924'], [2000000000, '69279037'], [20000000000, '65353130']];
  for (const [seconds, code] of vectors) {
    assert.equal(twoStep.codeAt(key, twoStep.stepAt(seconds * 1000), { digits: 8 }), code, String(seconds));
  }
  const key256 = Buffer.from('12345678901234567890123456789012');
  assert.equal(twoStep.codeAt(key256, twoStep.stepAt(59_000), { digits: 8, hash: 'sha256' }), '46119246');
  for (const [text, encoded] of [['', ''], ['f', 'MY'], ['fo', 'MZXQ'], ['foo', 'MZXW6'], ['foobar', 'MZXW6YTBOI']]) {
    assert.equal(twoStep.base32(Buffer.from(text)), encoded);
  }
  assert.ok(twoStep.acceptsCode(key, twoStep.codeAt(key, twoStep.stepAt(60_000) - 1), 60_000), 'the step before holds');
  assert.ok(!twoStep.acceptsCode(key, twoStep.codeAt(key, twoStep.stepAt(60_000) - 2), 60_000));
});

test('two-step: set up with the password and a code, recovery codes once each, off with password and code', async () => {
  await asUser('guarded');
  assert.deepEqual((await client.call('POST', '/v1/accounts/mfa/start', { body: { password: 'wrong' } })).json, { error: 'invalid_credentials' });
  const started = (await client.call('POST', '/v1/accounts/mfa/start', { body: { password: 'pw' } })).json;
  assert.match(started.secret, /^[A-Z2-7]{32}$/);
  const enable = (code, challenge = started.challenge) => client.call('POST', '/v1/accounts/mfa/enable', { body: { challenge, code } });
  assert.deepEqual((await enable('000000x')).json, { error: 'invalid_factor' });
  assert.deepEqual((await enable(codeNow(started.secret), 'other')).json, { error: 'invalid_factor' });
  const { recoveryCodes } = (await enable(codeNow(started.secret))).json;
  assert.equal(recoveryCodes.length, 10);
  assert.equal(new Set(recoveryCodes).size, 10);
  assert.equal((await client.call('GET', '/v1/accounts/me')).json.twoStep, true);
  assert.equal((await client.call('POST', '/v1/accounts/mfa/start', { body: { password: 'pw' } })).status, 409);

  // Sign-in takes the authenticator's code, or a recovery code once.
  assert.equal(typeof (await signInFrom('desk', { user: 'guarded', password: 'pw' })).json.challenge, 'string');
  assert.equal(typeof (await signInFrom('desk', { user: 'guarded', password: 'pw', code: codeNow(started.secret) })).json.token, 'string');
  assert.equal(typeof (await signInFrom('desk', { user: 'guarded', password: 'pw', code: recoveryCodes[3] })).json.token, 'string');
  assert.deepEqual((await signInFrom('desk', { user: 'guarded', password: 'pw', code: recoveryCodes[3] })).json, { error: 'invalid_factor' });

  const disable = (body) => client.call('POST', '/v1/accounts/mfa/disable', { body });
  assert.deepEqual((await disable({ password: 'pw', code: '' })).json, { error: 'invalid_factor' });
  assert.deepEqual((await disable({ password: 'no', code: codeNow(started.secret) })).json, { error: 'invalid_credentials' });
  assert.deepEqual((await disable({ password: 'pw', code: recoveryCodes[0] })).json, { ok: true });
  assert.equal((await client.call('GET', '/v1/accounts/me')).json.twoStep, false);
  assert.equal(typeof (await signInFrom('desk', { user: 'guarded', password: 'pw' })).json.token, 'string');
});

test('devices: listed from the sessions\' device header; revoking ends a device\'s sessions and sign-ins', async () => {
  await asUser('owner');
  const laptop = await signInFrom('laptop', { user: 'owner', password: 'pw' });
  await client.call('POST', '/_standin/devices', { body: { username: 'owner', deviceId: 'a/../me', lastLogin: 1_000 } });
  assert.equal((await client.call('POST', '/_standin/devices', { body: { username: 'owner', deviceId: '' } })).status, 400);
  const { devices } = (await client.call('GET', '/v1/accounts/devices')).json;
  assert.deepEqual(devices.map(({ device_id: id, current, revoked }) => [id, current, revoked]),
    [['laptop', false, 0], ['desk', true, 0], ['a/../me', false, 0]]);
  assert.equal(devices[2].last_login, 1_000);

  const put = (segment, body) => client.call('PUT', `/v1/accounts/devices/${segment}`, { body });
  assert.deepEqual((await put('desk', { revoked: true })).json, { error: 'current_device' });
  assert.deepEqual((await put('nowhere', { revoked: true })).json, { error: 'device_not_found' });
  assert.deepEqual((await put('laptop', { revoked: 'yes' })).json, { error: 'invalid_device' });
  assert.deepEqual((await put('a%2F..%2Fme', { revoked: true })).json, { ok: true });
  assert.equal((await state()).devices.owner['a/../me'].revoked, true, 'one segment, decoded');

  assert.deepEqual((await put('laptop', { revoked: true })).json, { ok: true });
  assert.equal((await client.call('GET', '/v1/accounts/me', { token: laptop.json.token })).status, 401);
  const refused = await signInFrom('laptop', { user: 'owner', password: 'pw' });
  assert.equal(refused.status, 403);
  assert.deepEqual(refused.json, { error: 'device_revoked' });
  assert.deepEqual((await signInFrom('laptop', { user: 'owner', password: 'nope' })).json, { error: 'invalid_credentials' });
  await put('laptop', { revoked: false });
  assert.equal(typeof (await signInFrom('laptop', { user: 'owner', password: 'pw' })).json.token, 'string');
});

test('backups: listed without their settings, read and deleted by id', async () => {
  await asUser('keeper');
  await client.call('POST', '/v1/accounts/backups', { body: { label: 'auto', automatic: true, settings: { ttsRate: 1.5 } } });
  await client.call('POST', '/v1/accounts/backups', { body: { label: 'mine', settings: { showKnet: false } } });
  const { backups } = (await client.call('GET', '/v1/accounts/backups')).json;
  assert.deepEqual(backups.map(({ id, label, automatic }) => [id, label, automatic]), [[1, 'auto', 1], [2, 'mine', 0]]);
  assert.ok(backups.every((backup) => Number.isInteger(backup.created_at) && backup.settings === undefined));
  assert.deepEqual((await client.call('GET', '/v1/accounts/backups/2')).json.settings, { showKnet: false });
  assert.deepEqual((await client.call('DELETE', '/v1/accounts/backups/1')).json, { ok: true });
  assert.deepEqual((await client.call('GET', '/v1/accounts/backups/1')).json, { error: 'backup_not_found' });
  assert.deepEqual((await client.call('GET', '/v1/accounts/backups')).json.backups.map(({ id }) => id), [2]);
  assert.equal((await client.call('GET', '/v1/accounts/backups', { token: null })).status, 401);
});

test('profile: an avatar is empty or base64 of a PNG of at most 64 KiB; texts within their limits', async () => {
  await asUser('painter');
  const png = (size) => {
    const header = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return Buffer.concat([header, zlib.deflateSync(Buffer.alloc(0)), Buffer.alloc(Math.max(0, size - header.length - 8))]).subarray(0, size);
  };
  const save = (changes) => client.call('PUT', '/v1/accounts/profile', { body: { nickname: 'N', bio: 'B', accent: '#112233', avatar: '', ...changes } });
  const cases = [
    [{}, 200], [{ avatar: png(MAX_AVATAR_BYTES).toString('base64') }, 200],
    [{ avatar: png(MAX_AVATAR_BYTES + 1).toString('base64') }, 'avatar_invalid'],
    [{ avatar: Buffer.from('GIF89a-not-a-png').toString('base64') }, 'avatar_invalid'],
    [{ avatar: png(100).toString('base64url') }, 'avatar_invalid'], [{ avatar: 'not base64!' }, 'avatar_invalid'],
    [{ nickname: 'n'.repeat(33) }, 'invalid_profile'], [{ nickname: '名'.repeat(32) }, 200],
    [{ bio: 'b'.repeat(161) }, 'invalid_profile'], [{ accent: ' #112233' }, 'invalid_profile'], [{ bio: 5 }, 'invalid_profile'],
  ];
  for (const [changes, expected] of cases) {
    const answer = await save(changes);
    if (expected === 200) assert.equal(answer.status, 200, JSON.stringify(changes).slice(0, 80));
    else assert.deepEqual(answer.json, { error: expected }, JSON.stringify(changes).slice(0, 80));
  }
  assert.equal((await client.call('GET', '/v1/accounts/me')).json.nickname, '名'.repeat(32));
});

test('deletion takes the password and, with two-step on, a code; it drops settings and backups', async () => {
  await asUser('leaver');
  const started = (await client.call('POST', '/v1/accounts/mfa/start', { body: { password: 'pw' } })).json;
  await client.call('POST', '/v1/accounts/mfa/enable', { body: { challenge: started.challenge, code: codeNow(started.secret) } });
  await client.call('POST', '/v1/accounts/backups', { body: { label: 'x', settings: {} } });
  const remove = (body) => client.call('DELETE', '/v1/accounts/me', { body });
  assert.deepEqual((await remove({ password: 'pw', code: '' })).json, { error: 'invalid_factor' });
  assert.deepEqual((await remove({ password: 'px', code: codeNow(started.secret) })).json, { error: 'invalid_credentials' });
  assert.deepEqual((await remove({ password: 'pw', code: codeNow(started.secret) })).json, { ok: true });
  const after = await state();
  assert.equal(after.backups.leaver, undefined);
  assert.equal(after.settings.leaver, undefined);
});
