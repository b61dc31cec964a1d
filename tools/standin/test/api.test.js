'use strict';
// The JSON API table of the stand-in, over HTTP/2 as the app's client talks to it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startStandin } = require('./support/standin_process');
const { ServiceClient } = require('./support/service_client');
const { Accounts } = require('../server/accounts');

const configFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'standin-api-')), 'client-config.json');
const policy = { announcement: '', registrationEnabled: true, accountMaintenance: false, minimumBuild: 0, disabledFeatures: [], disabledSources: [] };
fs.writeFileSync(configFile, JSON.stringify(policy));

let standin;
let client;
test.before(async () => {
  standin = await startStandin(['--client-config', configFile]);
});
test.after(async () => {
  await standin.stop();
});
test.beforeEach(async () => {
  client = new ServiceClient(standin);
  await client.call('POST', '/_standin/reset');
});
test.afterEach(() => client.close());

test('time, the re-read client policy and the first-launch report', async () => {
  const before = Date.now();
  const time = await client.call('GET', '/v1/time');
  assert.ok(time.json.unixMillis >= before && time.json.unixMillis <= Date.now());

  assert.deepEqual((await client.call('GET', '/v1/client-config?platform=windows')).json, policy);
  fs.writeFileSync(configFile, JSON.stringify({ ...policy, announcement: '维护通知' }));
  assert.equal((await client.call('GET', '/v1/client-config?platform=windows')).json.announcement, '维护通知');
  fs.writeFileSync(configFile, JSON.stringify(policy));

  const report = { id: 'dev-1', platform: 'windows', osVersion: 'Debian 12', architecture: 'x64', appVersion: '2.5.47', build: 86 };
  assert.equal((await client.call('POST', '/v1/devices/first-launch', { body: report })).status, 200);
  const state = await client.call('GET', '/_standin/state');
  assert.deepEqual(state.json.reportedDevices, [report]);
  assert.deepEqual((await client.call('GET', '/_standin/findings')).json.findings, []);
});

test('the captcha is a PNG of the fixed code, used once', async () => {
  const captcha = await client.call('GET', '/v1/accounts/captcha');
  assert.equal(captcha.json.digits, standin.ready.demoAccount.captcha.length);
  assert.deepEqual(Buffer.from(captcha.json.image, 'base64').subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  const body = { username: 'demo', password: 'varnek-demo-pass', captchaId: captcha.json.id, captchaCode: '00000', rememberDays: 0, feedKey: client.installation.publicText };
  assert.deepEqual((await client.call('POST', '/v1/accounts/login', { body })).json, { error: 'invalid_captcha' });
  body.captchaCode = standin.ready.demoAccount.captcha;
  assert.deepEqual((await client.call('POST', '/v1/accounts/login', { body })).json, { error: 'invalid_captcha' }, 'spent by the first try');
});

test('sign-in binds the feed key; me, profile, session, logout', async () => {
  const login = await client.signIn();
  assert.equal(login.status, 200);
  assert.equal(typeof login.json.token, 'string');
  assert.ok(Number.isInteger(login.json.expiresAt));
  assert.equal(login.json.username, 'demo');
  assert.equal((await client.call('GET', '/v1/accounts/me')).json.feedBound, true);
  const state = await client.call('GET', '/_standin/state');
  assert.equal(state.json.sessions[0].feedKey, client.installation.publicText);

  const profile = { nickname: '测试', bio: 'b', accent: '#112233', avatar: '' };
  assert.equal((await client.call('PUT', '/v1/accounts/profile', { body: profile })).json.nickname, '测试');
  assert.equal((await client.call('GET', '/v1/accounts/session')).status, 200);
  assert.equal((await client.call('POST', '/v1/accounts/logout')).status, 200);
  const after = await client.call('GET', '/v1/accounts/me');
  assert.equal(after.status, 401);
  assert.deepEqual(after.json, { error: 'session_expired' });

  const unbound = new ServiceClient(standin);
  await unbound.signIn(undefined, { bindKey: false });
  assert.equal((await unbound.call('GET', '/v1/accounts/me')).json.feedBound, false);
  unbound.close();
});

test('sessions opened by a test: 43-character tokens, an older answer without feedBound or nickname', async () => {
  assert.equal((await client.call('POST', '/_standin/accounts', { body: { username: 'old', password: 'pw', nickname: null } })).status, 200);
  const opened = await client.call('POST', '/_standin/sessions', { body: { username: 'old', legacyAnswer: true } });
  assert.match(opened.json.token, /^[A-Za-z0-9_-]{43}$/);
  const me = await client.call('GET', '/v1/accounts/me', { token: opened.json.token });
  assert.deepEqual(Object.keys(me.json).sort(), ['accent', 'avatar', 'bio', 'twoStep', 'username']);
  const unbound = await client.call('POST', '/_standin/sessions', { body: { username: 'old' } });
  assert.equal((await client.call('GET', '/v1/accounts/me', { token: unbound.json.token })).json.feedBound, false);
  assert.equal((await client.call('POST', '/_standin/sessions', { body: { username: 'nobody' } })).status, 400);

  const before = Date.now();
  const short = await client.call('POST', '/_standin/sessions', { body: { username: 'old', expiresInMs: 60_000 } });
  assert.ok(short.json.expiresAt >= before + 60_000 && short.json.expiresAt <= Date.now() + 60_000);
  assert.equal((await client.call('GET', '/v1/accounts/session', { token: short.json.token })).json.expiresAt, short.json.expiresAt);
  const gone = await client.call('POST', '/_standin/sessions', { body: { username: 'old', expiresInMs: 1 } });
  await new Promise((resolve) => setTimeout(resolve, 5));
  assert.deepEqual((await client.call('GET', '/v1/accounts/session', { token: gone.json.token })).json, { error: 'session_expired' });
  assert.equal((await client.call('POST', '/_standin/sessions', { body: { username: 'old', expiresInMs: 0 } })).status, 400);
});

test('two-step sign-in, registration and deletion', async () => {
  await client.call('POST', '/_standin/accounts', { body: { username: 'two', password: 'pw', twoStepCode: '123456' } });
  const first = await client.signIn({ user: 'two', password: 'pw' });
  assert.equal(typeof first.json.challenge, 'string');
  assert.equal(first.json.token, undefined);
  const wrong = await client.call('POST', '/v1/accounts/login/verify', { body: { challenge: first.json.challenge, code: '000000' } });
  assert.deepEqual(wrong.json, { error: 'invalid_factor' });
  const again = await client.signIn({ user: 'two', password: 'pw' });
  const verified = await client.call('POST', '/v1/accounts/login/verify', { body: { challenge: again.json.challenge, code: '123456' } });
  assert.equal(verified.json.twoStep, true);
  client.token = verified.json.token;
  assert.deepEqual((await client.call('DELETE', '/v1/accounts/me', { body: { password: 'pw', code: '123456' } })).json, { ok: true });
  assert.equal((await client.call('GET', '/v1/accounts/me')).status, 401);

  const captcha = await client.call('GET', '/v1/accounts/captcha');
  const body = { username: 'demo', password: 'long-enough-pw', captchaId: captcha.json.id, captchaCode: standin.ready.demoAccount.captcha, rememberDays: 1, feedKey: client.installation.publicText };
  assert.deepEqual((await client.call('POST', '/v1/accounts/register', { body })).json, { error: 'username_taken' });
});

test('registration applies the name and password rules before anything else', async () => {
  const register = async (username, password) => {
    const captcha = await client.call('GET', '/v1/accounts/captcha');
    const body = { username, password, captchaId: captcha.json.id, captchaCode: standin.ready.demoAccount.captcha, rememberDays: 0, feedKey: client.installation.publicText };
    return (await client.call('POST', '/v1/accounts/register', { body })).json;
  };
  const refused = { error: 'invalid_credentials_input' };
  const cases = [
    ['ab', 'long-enough-pw', refused], ['a'.repeat(33), 'long-enough-pw', refused],
    ['a-b', 'long-enough-pw', refused], [' good_name ', 'long-enough-pw', refused],
    ['short_pw', 'eleven-char', refused], ['long_pw', 'x'.repeat(257), refused],
    ['wide_pw', '\u{1F600}'.repeat(65), refused],
    ['bmp_outside', '\u{1F600}'.repeat(12), null], ['ascii_256', 'x'.repeat(256), null],
  ];
  for (const [username, password, expected] of cases) {
    const answer = await register(username, password);
    if (expected) assert.deepEqual(answer, expected, username);
    else assert.equal(answer.username, username);
  }
  assert.deepEqual((await client.call('GET', '/_standin/state')).json.users.sort(), ['ascii_256', 'bmp_outside', 'demo']);
});

test('captchas of six digits on request, and back to the demo code', async () => {
  assert.equal((await client.call('POST', '/_standin/captcha', { body: { code: '12a' } })).status, 400);
  await client.call('POST', '/_standin/captcha', { body: { code: '135790' } });
  const six = await client.call('GET', '/v1/accounts/captcha');
  assert.equal(six.json.digits, 6);
  const body = { username: 'demo', password: standin.ready.demoAccount.password, captchaId: six.json.id, captchaCode: '135790', rememberDays: 0, feedKey: client.installation.publicText };
  assert.equal(typeof (await client.call('POST', '/v1/accounts/login', { body })).json.token, 'string');
  await client.call('POST', '/_standin/captcha', { body: { code: null } });
  assert.equal((await client.call('GET', '/v1/accounts/captcha')).json.digits, standin.ready.demoAccount.captcha.length);
});

test('repeated wrong passwords are rate limited with Retry-After', async () => {
  let answer;
  for (let i = 0; i < 6; i += 1) answer = await client.signIn({ user: 'demo', password: 'wrong' });
  assert.equal(answer.status, 429);
  assert.deepEqual(answer.json, { error: 'rate_limited' });
  const wait = Number(answer.headers['retry-after']);
  assert.ok(wait > 0 && wait <= 60);
});

test('a request that lacks a header is answered and recorded as a finding', async () => {
  const headers = { accept: 'application/json', 'x-varnek-platform': 'windows', 'x-varnek-build': '86' };
  assert.equal((await client.call('GET', '/v1/client-config', { headers })).status, 200);
  const findings = (await client.call('GET', '/_standin/findings')).json.findings;
  assert.deepEqual(findings.map((f) => [f.path, f.rule, f.detail]), [['/v1/client-config', 'header-missing', 'no x-varnek-device header']]);

  await client.call('POST', '/_standin/reset');
  const body = { username: 'demo', password: 'p', rememberDays: 0, captchaId: 'x', captchaCode: 'y', feedKey: client.installation.publicText };
  await client.call('POST', '/v1/accounts/login', { body });
  const order = (await client.call('GET', '/_standin/findings')).json.findings;
  assert.deepEqual(order.map((f) => f.rule), ['body-order']);
});

test('activity: only with a session; streaks and medals as the service answers them', async () => {
  assert.equal((await client.call('POST', '/v1/accounts/activity')).status, 401);
  await client.call('POST', '/_standin/accounts', { body: { username: 'awarded', password: 'pw', awards: { pioneer: 1700000000000 } } });
  await client.signIn({ user: 'awarded', password: 'pw' });
  const answer = (await client.call('POST', '/v1/accounts/activity')).json;
  assert.deepEqual({ ...answer, medals: answer.medals.slice(0, 2) }, {
    refreshAfterMs: 240000, streak: 1, bestStreak: 1,
    medals: [{ id: 'first_signal', days: 1 }, { id: 'signal_tracker', days: 3 }],
    manualMedals: [
      { id: 'pioneer', awardedAt: 1700000000000 }, { id: 'feedback_pioneer', awardedAt: null },
      { id: 'vulnerability_pioneer', awardedAt: null }, { id: 'community_builder', awardedAt: null },
      { id: 'preparedness_partner', awardedAt: null },
    ],
  });
  assert.equal(answer.medals.length, 11);
  assert.equal((await client.call('POST', '/v1/accounts/activity')).json.streak, 1, 'the same day counts once');
});

test('activity streaks over days: a gap ends the current streak, the best one stays', () => {
  const day = 86_400_000;
  let now = 10 * day + 5;
  const accounts = new Accounts({ now: () => now }, { user: 'demo', password: 'pw', captcha: '1' });
  const user = accounts.users.get('demo');
  const streaks = [];
  for (const next of [10, 11, 12, 14, 15]) {
    now = next * day + 1000;
    const { streak, bestStreak } = accounts.recordActivity(user);
    streaks.push([streak, bestStreak]);
  }
  assert.deepEqual(streaks, [[1, 1], [2, 2], [3, 3], [1, 3], [2, 3]]);
});
