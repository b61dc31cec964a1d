'use strict';
// Synchronised settings, cloud backups and the scripted activity answer, per account.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startStandin } = require('./support/standin_process');
const { ServiceClient } = require('./support/service_client');
const { MAX_BACKUPS } = require('../server/account_settings');

const configFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'standin-settings-')), 'client-config.json');
fs.writeFileSync(configFile, JSON.stringify({ announcement: '', registrationEnabled: true, accountMaintenance: false, minimumBuild: 0, disabledFeatures: [], disabledSources: [] }));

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

async function signInAs(username) {
  await client.call('POST', '/_standin/accounts', { body: { username, password: 'pw' } });
  await client.signIn({ user: username, password: 'pw' });
}

const state = async () => (await client.call('GET', '/_standin/state')).json;

test('settings: only with a session; a write names the revision it read and raises it', async () => {
  assert.deepEqual((await client.call('GET', '/v1/accounts/settings')).json, { error: 'session_expired' });
  await signInAs('sync_a');
  assert.deepEqual((await client.call('GET', '/v1/accounts/settings')).json, { revision: 0, settings: null });

  const written = await client.call('PUT', '/v1/accounts/settings', { body: { revision: 0, settings: { showKnet: false } } });
  assert.deepEqual(written.json, { ok: true, revision: 1 });
  assert.deepEqual((await client.call('GET', '/v1/accounts/settings')).json, { revision: 1, settings: { showKnet: false } });

  const stale = await client.call('PUT', '/v1/accounts/settings', { body: { revision: 0, settings: { showKnet: true } } });
  assert.equal(stale.status, 409);
  assert.deepEqual(stale.json, { error: 'settings_conflict' });
  for (const body of [{ revision: 1 }, { revision: '1', settings: {} }, { revision: 1, settings: [] }, { revision: 1.5, settings: {} }]) {
    assert.deepEqual((await client.call('PUT', '/v1/accounts/settings', { body })).json, { error: 'invalid_settings' }, JSON.stringify(body));
  }

  // Another device writes: the revision moves on and the old one is refused.
  const other = await client.call('POST', '/_standin/settings', { body: { username: 'sync_a', settings: { appLanguage: 'en' } } });
  assert.deepEqual(other.json, { ok: true, revision: 2 });
  assert.equal((await client.call('PUT', '/v1/accounts/settings', { body: { revision: 1, settings: {} } })).status, 409);
  assert.deepEqual((await state()).settings.sync_a, { revision: 2, settings: { appLanguage: 'en' } });
  assert.deepEqual((await state()).settings.demo, { revision: 0, settings: null }, 'each account has its own');
  const log = (await state()).requests.filter((r) => r.path === '/v1/accounts/settings').map((r) => `${r.method} ${r.status}`);
  assert.deepEqual(log.slice(0, 4), ['GET 401', 'GET 200', 'PUT 200', 'GET 200']);
});

test('backups: label, automatic flag and settings kept per account, at most 15, gone with the account', async () => {
  await signInAs('backup_a');
  const first = await client.call('POST', '/v1/accounts/backups', { body: { label: 'Automatic', automatic: true, settings: { ttsRate: 1.5 } } });
  assert.deepEqual(first.json, { ok: true, id: 1 });
  await client.call('POST', '/v1/accounts/backups', { body: { label: '', settings: {} } });
  const kept = (await state()).backups.backup_a;
  assert.deepEqual(kept.map(({ id, label, automatic, settings }) => ({ id, label, automatic, settings })), [
    { id: 1, label: 'Automatic', automatic: 1, settings: { ttsRate: 1.5 } },
    { id: 2, label: '', automatic: 0, settings: {} },
  ]);
  assert.ok(kept.every((backup) => Number.isInteger(backup.created_at)));
  for (const body of [{ settings: {} }, { label: 'x' }, { label: 'x', settings: {}, automatic: 'yes' }, { label: 3, settings: {} }]) {
    assert.deepEqual((await client.call('POST', '/v1/accounts/backups', { body })).json, { error: 'invalid_backup' }, JSON.stringify(body));
  }

  for (let i = kept.length; i < MAX_BACKUPS; i += 1) {
    assert.equal((await client.call('POST', '/v1/accounts/backups', { body: { label: `b${i}`, settings: {} } })).status, 200);
  }
  const over = await client.call('POST', '/v1/accounts/backups', { body: { label: 'one too many', settings: {} } });
  assert.equal(over.status, 409);
  assert.deepEqual(over.json, { error: 'backup_limit' });
  assert.equal((await state()).backups.backup_a.length, MAX_BACKUPS);

  await client.call('PUT', '/v1/accounts/settings', { body: { revision: 0, settings: { showKnet: false } } });
  assert.deepEqual((await client.call('DELETE', '/v1/accounts/me', { body: { password: 'pw' } })).json, { ok: true });
  const after = await state();
  assert.equal(after.backups.backup_a, undefined);
  assert.equal(after.settings.backup_a, undefined);
  // A new account of the same name starts empty.
  await signInAs('backup_a');
  assert.deepEqual((await client.call('GET', '/v1/accounts/settings')).json, { revision: 0, settings: null });
  assert.deepEqual((await state()).backups.backup_a, []);
});

test('the next activity answer is sent as the text it was given, once', async () => {
  await signInAs('active_a');
  assert.equal((await client.call('POST', '/_standin/activity', { body: {} })).status, 400);
  const text = '{"refreshAfterMs":1.0e3,"streak":"2"}';
  await client.call('POST', '/_standin/activity', { body: { text } });
  const scripted = await client.call('POST', '/v1/accounts/activity');
  assert.equal(scripted.status, 200);
  assert.equal(scripted.body.toString('utf8'), text);
  const real = await client.call('POST', '/v1/accounts/activity');
  assert.equal(real.json.refreshAfterMs, 240000);
  assert.equal(real.json.streak, 1);
});

test('a held request is answered once released', async () => {
  await signInAs('held_a');
  assert.equal((await client.call('POST', '/_standin/arm', { body: { on: 'api', path: '/v1/accounts/settings', hold: 'yes' } })).status, 400);
  await client.call('POST', '/_standin/arm', { body: { on: 'api', path: '/v1/accounts/settings', hold: true } });
  let answered = false;
  const pending = client.call('GET', '/v1/accounts/settings').then((answer) => {
    answered = true;
    return answer;
  });
  while ((await state()).heldRequests === 0) await new Promise((resolve) => setImmediate(resolve));
  assert.equal((await client.call('GET', '/v1/accounts/me')).status, 200, 'other requests go on meanwhile');
  assert.equal(answered, false);
  assert.deepEqual((await client.call('POST', '/_standin/release')).json, { ok: true, released: 1 });
  assert.deepEqual((await pending).json, { revision: 0, settings: null });
});
