'use strict';
// The committed feed vectors, read by the test client: the good answer gives its
// plaintexts, every tampered copy fails with the error it names.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const base64url = require('../wire/base64url');
const keys = require('../wire/keys');
const { readRecords, verifyToken } = require('./support/feed_reader');

const vectors = JSON.parse(
  fs.readFileSync(path.join(__dirname, '..', '..', '..', 'app', 'tests', 'feed', 'data', 'feed_vectors.json'), 'utf8'),
);

// The X25519 private scalar of the vectors as a key object.
function agreementKey(member) {
  const key = keys.agreementKeyFromSeed(base64url.decode(member.privateKey, 32));
  assert.equal(key.publicText, member.publicKey);
  return key;
}

const options = {
  serverKeyRaw: base64url.decode(vectors.serverSigningKey.publicKey, 32),
  challenge: vectors.challenge,
  clientAgreementKey: agreementKey(vectors.clientEphemeral),
  now: vectors.now,
};

test('the good answer decrypts to the three plaintexts, frame by frame', () => {
  const { records, error } = readRecords(base64url.decode(vectors.body), options);
  assert.equal(error, null);
  assert.deepEqual(
    records.map((r) => JSON.stringify(r)),
    vectors.dataFrames.map((f) => f.plaintext),
  );
  assert.equal(vectors.handshake.claims.serverKey, vectors.serverEphemeral.publicKey);
  assert.equal(JSON.parse(vectors.dataFrames[1].plaintext).data, vectors.signedList.token);
});

test('keys and the proof are what their seeds and texts give', () => {
  const server = keys.signingKeyFromSeed(base64url.decode(vectors.serverSigningKey.seed, 32));
  assert.equal(server.publicText, vectors.serverSigningKey.publicKey);
  const installation = keys.signingKeyFromSeed(base64url.decode(vectors.installationKey.seed, 32));
  assert.equal(installation.publicText, vectors.challenge.feedKey);
  assert.ok(
    keys.verifySignature(
      base64url.decode(vectors.installationKey.publicKey, 32),
      Buffer.from(vectors.proof.text, 'utf8'),
      base64url.decode(vectors.proof.signature, 64),
    ),
  );
  const shared = keys.sharedSecret(
    agreementKey(vectors.clientEphemeral).privateKey,
    base64url.decode(vectors.serverEphemeral.publicKey, 32),
  );
  assert.equal(base64url.encode(shared), vectors.session.sharedSecret);
});

test('every tampered body fails where and how it says', async (t) => {
  for (const tampered of vectors.tamperedBodies) {
    await t.test(tampered.name, () => {
      const { records, error } = readRecords(Buffer.from(tampered.body, 'base64url'), options);
      assert.ok(error, 'fails');
      assert.equal(error.kind, tampered.errorKind);
      if (tampered.error !== null) assert.equal(error.message, tampered.error);
      const recordsBefore = tampered.failsIn === 'records' ? tampered.plaintexts - 1 : tampered.plaintexts;
      assert.equal(records.length, recordsBefore);
    });
  }
});

test('the signed list verifies and every tampered copy fails', async (t) => {
  const serverKeyRaw = options.serverKeyRaw;
  assert.deepEqual(verifyToken(serverKeyRaw, vectors.signedList.token, vectors.signedList.typ), vectors.signedList.claims);
  for (const tampered of vectors.tamperedLists) {
    await t.test(tampered.name, () => {
      assert.throws(() => verifyToken(serverKeyRaw, tampered.token, tampered.typ), (error) => {
        assert.equal(error.kind, tampered.errorKind);
        if (tampered.error !== null) assert.equal(error.message, tampered.error);
        return true;
      });
    });
  }
});
