#!/usr/bin/env node
'use strict';
// Writes the feed test vectors, byte for byte the same on every run: every key
// comes from a fixed seed, and Ed25519, X25519, HKDF and AES-GCM are deterministic.
//   node vectors.js            rewrites app/tests/feed/data/feed_vectors.json
//   node vectors.js --check    fails when the committed file differs
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const base64url = require('./wire/base64url');
const frames = require('./wire/frames');
const keys = require('./wire/keys');
const session = require('./wire/session');
const token = require('./wire/token');
const seal = require('./seal');

const OUTPUT = path.join(__dirname, '..', '..', 'app', 'tests', 'feed', 'data', 'feed_vectors.json');
const NOW = 1_713_363_300_000; // 2024-04-17T14:15:00.000Z
const SERVICE_BASE = 'https://api.varnek.app';
const STREAM_URL = 'https://api.varnek.app/v2/feeds/stream';
// A point of order 8 on Curve25519: X25519 with it is all zero for every private key.
const LOW_ORDER_POINT = Buffer.from(
  'e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800',
  'hex',
);

const seed = (name) => crypto.createHash('sha256').update(`varnek-standin-vectors/${name}`).digest();
const nonceBytes = seed('challenge-nonce');

const server = keys.signingKeyFromSeed(seed('server-signing'));
const installation = keys.signingKeyFromSeed(seed('installation'));
const clientEphemeral = keys.agreementKeyFromSeed(seed('client-ephemeral'));
const serverEphemeral = keys.agreementKeyFromSeed(seed('server-ephemeral'));
const otherEphemeral = keys.agreementKeyFromSeed(seed('other-connection'));

const challenge = {
  nonce: base64url.encode(nonceBytes),
  accountId: 1024,
  deviceId: 'vectors-device-0001',
  platform: 'windows',
  build: 86,
  feedKey: installation.publicText,
  scope: null,
  expiresAt: NOW + 60_000,
};
const handshakeExpiresAt = NOW + 300_000;

function rawPrivate(agreementKey) {
  return base64url.encode(agreementKey.privateKey.export({ format: 'der', type: 'pkcs8' }).subarray(-32));
}

function proofOf(keyAgreement) {
  const text = JSON.stringify([
    'varnek-feed-stream-v2', 'POST', STREAM_URL, challenge.nonce, challenge.accountId,
    challenge.deviceId, challenge.platform, challenge.build, challenge.feedKey, keyAgreement,
  ]);
  const signature = crypto.sign(null, Buffer.from(text, 'utf8'), installation.privateKey);
  return { url: STREAM_URL, text, signature: base64url.encode(signature) };
}

// The three records of the good answer: a directory, a signed list, a heartbeat.
const directory = seal.sourcesRecord(server, {
  issuedAt: NOW - 1_000,
  sources: [
    { id: 'wolfxEew', label: 'JMA', kind: 'alert' },
    { id: 'jmaList', label: 'JMA', kind: 'catalog' },
  ],
});
const alertsList = seal.listRecord(server, {
  type: 'alerts',
  source: 'wolfxEew',
  sourceAt: NOW - 2_000,
  sequence: 7,
  epoch: 'vectors-epoch-1',
  events: [
    {
      id: '20240417231454',
      originAt: 1_713_363_294_000,
      reportedAt: NOW - 2_000,
      epicenter: { name: '豊後水道', latitude: 33.2, longitude: 132.4, depthKm: 50 },
      magnitude: 6.4,
      maxIntensity: '6-',
      condition: null,
      reportNum: 32,
      cancel: false,
      finalMessage: '最終報',
      kind: '警報',
    },
  ],
});
const heartbeat = { type: 'heartbeat' };
const plaintexts = [directory, alertsList, heartbeat].map((r) => Buffer.from(JSON.stringify(r), 'utf8'));

const goodOptions = {
  signingKey: server,
  agreementKey: serverEphemeral,
  challenge,
  clientKey: clientEphemeral.publicText,
  expiresAt: handshakeExpiresAt,
};
const good = new seal.SealedAnswer(goodOptions);
const handshakeFrame = good.handshakeFrame();
const dataFrames = plaintexts.map((p) => good.dataFrame(p));
const goodBody = Buffer.concat([handshakeFrame, ...dataFrames]);

// A body whose handshake frame carries the given token, followed by the good data frames.
const withHandshakeToken = (text) =>
  Buffer.concat([frames.lengthPrefixed(session.handshakeFrame(text)), ...dataFrames]);
const handshakeClaims = token.parts(good.token).claims;
const signedHandshake = (changes, typ = seal.TYP.handshake) =>
  withHandshakeToken(token.sign(server.privateKey, typ, { ...handshakeClaims, ...changes }));

function replaceCharacter(text, index) {
  const replacement = text[index] === 'A' ? 'B' : 'A';
  return text.slice(0, index) + replacement + text.slice(index + 1);
}

// Changes a character in the middle of a token's claims part; the result stays canonical base64url.
function flipClaims(text) {
  const [header, claims, signature] = text.split('.');
  return [header, replaceCharacter(claims, Math.floor(claims.length / 2)), signature].join('.');
}

function withSignature(text, signatureBytes) {
  const [header, claims] = text.split('.');
  return `${header}.${claims}.${base64url.encode(signatureBytes)}`;
}

function signedWithHeader(headerObject, claims) {
  const input = `${token.encodeJson(headerObject)}.${token.encodeJson(claims)}`;
  return withSignature(input + '.', crypto.sign(null, Buffer.from(input), server.privateKey));
}

// A data frame changed at one offset, length-prefixed again.
function flippedFrame(index, offset) {
  const frame = Buffer.from(dataFrames[index].subarray(4));
  frame[offset < 0 ? frame.length + offset : offset] ^= 0x01;
  return frames.lengthPrefixed(frame);
}

function lengthOnly(value) {
  const prefix = Buffer.alloc(4);
  prefix.writeUInt32BE(value);
  return prefix;
}

// A good session whose plaintexts are given, for failures of the record layer.
function bodyWithPlaintexts(list) {
  const answer = new seal.SealedAnswer(goodOptions);
  return Buffer.concat([answer.handshakeFrame(), ...list.map((p) => answer.dataFrame(p))]);
}

const lowOrderBody = frames.lengthPrefixed(
  session.handshakeFrame(
    seal.handshakeToken(server, {
      challenge,
      clientKey: clientEphemeral.publicText,
      serverKey: base64url.encode(LOW_ORDER_POINT),
      expiresAt: handshakeExpiresAt,
    }),
  ),
);

const format = (error, plaintextsBefore) => ({ failsIn: 'plaintexts', plaintexts: plaintextsBefore, errorKind: 'format', error });
const tamperedBodies = [
  ['emptyBody', 'the answer has no byte at all', Buffer.alloc(0), format('Missing catalog handshake', 0)],
  ['handshakeTypeByte', 'byte 0 of the handshake frame is 0x01', (() => {
    const frame = Buffer.from(handshakeFrame);
    frame[4] = 0x01;
    return Buffer.concat([frame, ...dataFrames]);
  })(), format('Invalid catalog handshake', 0)],
  ['handshakeTooLong', 'the first frame is 0x00 and 4,096 bytes "A": 4,097 bytes in all',
    Buffer.concat([frames.lengthPrefixed(Buffer.concat([Buffer.from([0]), Buffer.alloc(4_096, 'A')])), ...dataFrames]),
    format('Invalid catalog handshake', 0)],
  ['handshakeClaimsChanged', 'one character of the token claims part changed after signing',
    withHandshakeToken(flipClaims(good.token)), format('Catalog signature', 0)],
  ['handshakeOtherType', 'the handshake claims signed with typ "varnek-feed+jwt"',
    signedHandshake({}, seal.TYP.snapshot), format('Catalog signature', 0)],
  ['handshakeHeaderThirdMember', 'the token header has a third member "kid"',
    withHandshakeToken(signedWithHeader({ alg: 'EdDSA', typ: seal.TYP.handshake, kid: 'k1' }, handshakeClaims)),
    format('Catalog signature', 0)],
  ['handshakeSignature63Bytes', 'the signature part decodes to 63 bytes',
    withHandshakeToken(withSignature(good.token, Buffer.alloc(63, 7))), format('Catalog encoding', 0)],
  ['handshakeOtherClientKey', 'signed, with the clientKey of another connection',
    signedHandshake({ clientKey: otherEphemeral.publicText }), format('Catalog handshake binding', 0)],
  ['handshakeOtherNonce', 'signed, with another nonce',
    signedHandshake({ nonce: base64url.encode(seed('other-nonce')) }), format('Catalog handshake binding', 0)],
  ['handshakeOtherFeedKey', 'signed, with the feedKey of another installation',
    signedHandshake({ feedKey: otherEphemeral.publicText }), format('Catalog handshake binding', 0)],
  ['handshakeOtherSchema', 'signed, with schema "varnek.handshake.v1"',
    signedHandshake({ schema: 'varnek.handshake.v1' }), format('Catalog handshake binding', 0)],
  ['handshakeExpiresTooLate', 'signed, expiresAt = now + 315,001',
    signedHandshake({ expiresAt: NOW + 315_001 }), format('Catalog handshake binding', 0)],
  ['handshakeExpiresNow', 'signed, expiresAt = now',
    signedHandshake({ expiresAt: NOW }), format('Catalog handshake binding', 0)],
  ['handshakeExpiresFraction', 'signed, expiresAt = now + 300,000.5',
    signedHandshake({ expiresAt: NOW + 300_000.5 }), format('Catalog handshake binding', 0)],
  ['serverKey31Bytes', 'signed, serverKey is 31 bytes of base64url',
    signedHandshake({ serverKey: base64url.encode(seed('short').subarray(0, 31)) }), format('Catalog encoding', 0)],
  ['lowOrderServerKey', 'signed, serverKey is the low-order point lowOrderServerKey; nothing follows the handshake',
    lowOrderBody, format('Invalid catalog secret', 0)],
  ['dataFrame21Bytes', 'the first data frame is cut to 21 bytes',
    Buffer.concat([handshakeFrame, frames.lengthPrefixed(dataFrames[0].subarray(4, 25))]), format('Catalog sequence', 0)],
  ['sequenceRepeated', 'data frames 1, 1',
    Buffer.concat([handshakeFrame, dataFrames[0], dataFrames[0]]), format('Catalog sequence', 1)],
  ['sequenceGap', 'data frames 1, 2, then frame 3 re-numbered 4 (and sealed as 4)', (() => {
    const answer = new seal.SealedAnswer(goodOptions);
    const parts = [answer.handshakeFrame(), answer.dataFrame(plaintexts[0]), answer.dataFrame(plaintexts[1])];
    answer.dataFrame(Buffer.from('{}'));
    return Buffer.concat([...parts, answer.dataFrame(plaintexts[2])]);
  })(), format('Catalog sequence', 2)],
  ['ciphertextChanged', 'one ciphertext byte (offset 5) of data frame 2 changed',
    Buffer.concat([handshakeFrame, dataFrames[0], flippedFrame(1, 5), dataFrames[2]]),
    { failsIn: 'plaintexts', plaintexts: 1, errorKind: 'authentication', error: null }],
  ['tagChanged', 'the last tag byte of data frame 3 changed',
    Buffer.concat([handshakeFrame, dataFrames[0], dataFrames[1], flippedFrame(2, -1)]),
    { failsIn: 'plaintexts', plaintexts: 2, errorKind: 'authentication', error: null }],
  ['frameLengthZero', 'a frame length of 0 after the three data frames',
    Buffer.concat([goodBody, lengthOnly(0)]), format('Catalog frame length', 3)],
  ['frameLengthTooLarge', 'a frame length of 2,097,174 after the three data frames',
    Buffer.concat([goodBody, lengthOnly(2_097_174)]), format('Catalog frame length', 3)],
  ['truncatedInLength', '3 bytes of a length after the three data frames',
    Buffer.concat([goodBody, lengthOnly(40).subarray(0, 3)]), format('Truncated catalog stream', 3)],
  ['truncatedInFrame', 'the body ends 1 byte before the end of data frame 3',
    goodBody.subarray(0, goodBody.length - 1), format('Truncated catalog stream', 2)],
  ['plaintextArray', 'a well sealed fourth data frame whose plaintext is []',
    bodyWithPlaintexts([...plaintexts, Buffer.from('[]')]),
    { failsIn: 'records', plaintexts: 4, errorKind: 'type', error: null }],
  ['plaintextNotUtf8', 'a well sealed fourth data frame whose plaintext is the bytes ff fe',
    bodyWithPlaintexts([...plaintexts, Buffer.from([0xff, 0xfe])]),
    { failsIn: 'records', plaintexts: 4, errorKind: 'utf8', error: null }],
];

const listClaims = token.parts(alertsList.data).claims;
const tamperedLists = [
  ['claimsChanged', 'one character of the claims part changed after signing',
    flipClaims(alertsList.data), 'format', 'Catalog signature'],
  ['typOfAnotherDecoder', 'the list signed with typ "varnek-feed+jwt"',
    token.sign(server.privateKey, seal.TYP.snapshot, listClaims), 'format', 'Catalog signature'],
  ['otherAlgorithm', 'the header says "alg": "ES256"',
    signedWithHeader({ alg: 'ES256', typ: seal.TYP.alerts }, listClaims), 'format', 'Catalog signature'],
  ['fourthPart', 'a fourth part ".AA" appended', `${alertsList.data}.AA`, 'format', 'Catalog signature'],
  ['signature63Bytes', 'the signature part decodes to 63 bytes',
    withSignature(alertsList.data, Buffer.alloc(63, 9)), 'format', 'Catalog encoding'],
  ['otherSigner', 'signed by another Ed25519 key',
    token.sign(keys.signingKeyFromSeed(seed('other-signer')).privateKey, seal.TYP.alerts, listClaims),
    'format', 'Catalog signature'],
  ['claimsArray', 'validly signed, but the claims are a JSON array',
    token.sign(server.privateKey, seal.TYP.alerts, [listClaims]), 'type', null],
];

const b64 = (bytes) => base64url.encode(bytes);
const goodKeys = good.keys;
const vectors = {
  format: 'varnek-feed-vectors-v1',
  now: NOW,
  serviceBase: SERVICE_BASE,
  serverSigningKey: { seed: b64(seed('server-signing')), publicKey: server.publicText },
  installationKey: { seed: b64(seed('installation')), publicKey: installation.publicText },
  clientEphemeral: { privateKey: rawPrivate(clientEphemeral), publicKey: clientEphemeral.publicText },
  serverEphemeral: { privateKey: rawPrivate(serverEphemeral), publicKey: serverEphemeral.publicText },
  challenge,
  proof: proofOf(clientEphemeral.publicText),
  handshake: {
    token: good.token,
    claims: handshakeClaims,
    frame: b64(handshakeFrame.subarray(4)),
  },
  session: {
    sharedSecret: b64(goodKeys.sharedSecret),
    info: goodKeys.info.toString('utf8'),
    aesKey: b64(goodKeys.aesKey),
    noncePrefix: b64(goodKeys.noncePrefix),
  },
  dataFrames: dataFrames.map((frame, index) => ({
    sequence: index + 1,
    frame: b64(frame.subarray(4)),
    plaintext: plaintexts[index].toString('utf8'),
  })),
  body: b64(goodBody),
  signedList: { typ: seal.TYP.alerts, token: alertsList.data, claims: listClaims },
  lowOrderServerKey: b64(LOW_ORDER_POINT),
  tamperedBodies: tamperedBodies.map(([name, change, body, outcome]) => ({
    name, change, body: b64(body), ...outcome,
  })),
  tamperedLists: tamperedLists.map(([name, change, text, errorKind, error]) => ({
    name, change, typ: seal.TYP.alerts, token: text, errorKind, error,
  })),
};

const text = `${JSON.stringify(vectors, null, 2)}\n`;
if (process.argv.includes('--check')) {
  const committed = fs.readFileSync(OUTPUT, 'utf8');
  if (committed !== text) {
    console.error(`${OUTPUT} differs from what vectors.js writes; run node tools/standin/vectors.js`);
    process.exit(1);
  }
  console.log('feed vectors are up to date');
} else {
  fs.mkdirSync(path.dirname(OUTPUT), { recursive: true });
  fs.writeFileSync(OUTPUT, text);
  console.log(`wrote ${OUTPUT}`);
}
