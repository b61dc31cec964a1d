'use strict';
// Input-keyed product scopes: one product of a prefix serves every input whose
// digest the scope carries, and the state keeps each input text received.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const base64url = require('../wire/base64url');
const { startStandin } = require('./support/standin_process');
const { ServiceClient } = require('./support/service_client');
const { verifyToken } = require('./support/feed_reader');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'standin-input-keyed-'));
fs.writeFileSync(path.join(folder, 'shake.search.json'), JSON.stringify({ inputKeyed: true, data: { events: ['found'] } }));
fs.writeFileSync(path.join(folder, 'tsunami.jma.json'), JSON.stringify({ data: [] }));

const keyOf = (prefix, input) => `${prefix}.${base64url.encode(crypto.createHash('sha256').update(input, 'utf8').digest())}`;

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

test('every input of an input-keyed prefix is served and its text recorded', async () => {
  const first = '{"start":1,"magnitude":5.0,"alert":"orange"}';
  const second = '{"place":"三陸沖"}';
  const keys = [keyOf('shake.search', first), `${keyOf('shake.search', second)}.refresh`];
  for (const [index, input] of [first, second].entries()) {
    const feed = await client.openStream({ scope: keys[index], input });
    await feed.until((f) => f.records().length >= 1);
    const resource = verifyToken(serverKeyRaw, feed.records()[0].part, 'varnek-resource+jwt');
    assert.equal(resource.scope, keys[index]);
    assert.deepEqual(resource.data, { events: ['found'] });
    feed.close();
  }
  const { challenges } = (await client.call('GET', '/_standin/state')).json;
  assert.deepEqual(challenges.map(({ scope, input }) => ({ scope, input })), [
    { scope: keys[0], input: first },
    { scope: keys[1], input: second },
  ]);
});

test('a digest of other text, a plain product and an unknown prefix are refused', async () => {
  const input = '{"a":1}';
  const mismatched = await client.challenge({ scope: keyOf('shake.search', '{"a":2}'), input });
  assert.deepEqual([mismatched.status, mismatched.json], [400, { error: 'invalid_feed_scope' }]);
  for (const prefix of ['tsunami.jma', 'shake.detail']) {
    const refused = await client.challenge({ scope: keyOf(prefix, input), input });
    assert.deepEqual([refused.status, refused.json], [404, { error: 'feed_source_unavailable' }], prefix);
  }
  const replaced = await client.call('POST', '/_standin/products', { body: { 'shake.search': { data: {} } } });
  assert.equal(replaced.status, 200);
  const notKeyed = await client.challenge({ scope: keyOf('shake.search', input), input });
  assert.equal(notKeyed.status, 404, 'a product that does not say inputKeyed serves its exact scope only');
});
