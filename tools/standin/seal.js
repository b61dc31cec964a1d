'use strict';
// Signs claims and seals records into the body of a feed answer, for a given
// challenge and client key. The server, the vectors and the tests share it.
const zlib = require('node:zlib');
const base64url = require('./wire/base64url');
const frames = require('./wire/frames');
const session = require('./wire/session');
const token = require('./wire/token');

const TYP = {
  handshake: 'varnek-feed-handshake+jwt',
  sources: 'varnek-sources+jwt',
  snapshot: 'varnek-feed+jwt',
  alerts: 'varnek-alerts+jwt',
  resource: 'varnek-resource+jwt',
};
const LIST_LIFETIME_MS = { snapshot: 180_000, alerts: 120_000 };
const SOURCES_LIFETIME_MS = 120_000;
const RESOURCE_PIECE_CHARS = 262_144;

function handshakeToken(signingKey, { challenge, clientKey, serverKey, expiresAt }) {
  return token.sign(signingKey.privateKey, TYP.handshake, {
    schema: 'varnek.handshake.v2',
    nonce: challenge.nonce,
    feedKey: challenge.feedKey,
    clientKey,
    expiresAt,
    serverKey,
  });
}

// A "snapshot" or "alerts" record: the complete list of one source.
function listRecord(signingKey, { type, source, sourceAt, sequence, epoch, events }) {
  const claims = {
    schema: type === 'alerts' ? 'varnek.alerts.v1' : 'varnek.catalog.v1',
    source,
    sourceAt,
    expiresAt: sourceAt + LIST_LIFETIME_MS[type],
    sequence,
    epoch,
    events,
  };
  return { type, data: token.sign(signingKey.privateKey, TYP[type], claims) };
}

// A "sources" record: the signed source directory.
function sourcesRecord(signingKey, { issuedAt, sources }) {
  const claims = {
    schema: 'varnek.sources.v1',
    sources,
    issuedAt,
    expiresAt: issuedAt + SOURCES_LIFETIME_MS,
  };
  return { type: 'sources', data: token.sign(signingKey.privateKey, TYP.sources, claims) };
}

// A resource token; with gzip the product travels compressed.
function resourceToken(signingKey, { scope, expiresAt, data, gzip = false }) {
  const claims = { schema: 'varnek.resource.v1', scope, expiresAt };
  if (gzip) {
    const json = Buffer.from(JSON.stringify(data), 'utf8');
    claims.data = base64url.encode(zlib.gzipSync(json));
    claims.encoding = 'gzip-json';
    claims.bytes = json.length;
  } else {
    claims.data = data;
  }
  return token.sign(signingKey.privateKey, TYP.resource, claims);
}

// The "resource" records carrying a token in pieces of at most `pieceChars`.
function resourceRecords(resource, pieceChars = RESOURCE_PIECE_CHARS) {
  const count = Math.max(1, Math.ceil(resource.length / pieceChars));
  return Array.from({ length: count }, (_, index) => ({
    type: 'resource',
    index,
    count,
    part: resource.slice(index * pieceChars, (index + 1) * pieceChars),
  }));
}

// An answer in the making: the handshake frame first, then sealed plaintexts.
class SealedAnswer {
  // serverKey: the key named in the handshake; defaults to agreementKey's own.
  constructor({ signingKey, agreementKey, challenge, clientKey, expiresAt, serverKey }) {
    const named = serverKey ?? agreementKey.publicText;
    this.token = handshakeToken(signingKey, { challenge, clientKey, serverKey: named, expiresAt });
    this.keys = session.deriveSessionKeys({
      nonce: challenge.nonce,
      clientKey,
      serverKeyText: named,
      ownAgreementKey: agreementKey,
    });
    this.sealer = new session.SessionSealer(this.keys);
  }

  handshakeFrame() {
    return frames.lengthPrefixed(session.handshakeFrame(this.token));
  }

  // A length-prefixed data frame of a record (object) or raw plaintext (Buffer).
  dataFrame(plaintext) {
    const bytes = Buffer.isBuffer(plaintext) ? plaintext : Buffer.from(JSON.stringify(plaintext), 'utf8');
    return frames.lengthPrefixed(this.sealer.seal(bytes));
  }
}

// A whole answer body at once.
function sealStream(options, plaintexts) {
  const answer = new SealedAnswer(options);
  return Buffer.concat([answer.handshakeFrame(), ...plaintexts.map((p) => answer.dataFrame(p))]);
}

module.exports = {
  TYP,
  handshakeToken,
  listRecord,
  sourcesRecord,
  resourceToken,
  resourceRecords,
  SealedAnswer,
  sealStream,
};
