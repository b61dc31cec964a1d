'use strict';
// A small client of the feed session, written from the wire rules, so the tests
// check what the server sends the way a client would. Errors carry the client's texts.
const crypto = require('node:crypto');
const base64url = require('../../wire/base64url');
const frames = require('../../wire/frames');
const keys = require('../../wire/keys');
const session = require('../../wire/session');

class FeedError extends Error {
  constructor(message, kind = 'format') {
    super(message);
    this.kind = kind;
  }
}

function strictBytes(text, length) {
  try {
    return base64url.decode(text, length);
  } catch {
    throw new FeedError('Catalog encoding');
  }
}

function jsonObject(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new FeedError('not UTF-8', 'utf8');
  }
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new FeedError('not JSON', 'json');
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw new FeedError('not a JSON object', 'type');
  }
  return value;
}

// The claims of a compact token of the expected type, signed by serverKeyRaw.
function verifyToken(serverKeyRaw, text, typ) {
  const parts = text.split('.');
  if (parts.length !== 3) throw new FeedError('Catalog signature');
  const header = jsonObject(strictBytes(parts[0]));
  if (Object.keys(header).length !== 2 || header.alg !== 'EdDSA' || header.typ !== typ) {
    throw new FeedError('Catalog signature');
  }
  const signature = strictBytes(parts[2], 64);
  const signed = Buffer.from(`${parts[0]}.${parts[1]}`, 'utf8');
  if (!keys.verifySignature(serverKeyRaw, signed, signature)) throw new FeedError('Catalog signature');
  return jsonObject(strictBytes(parts[1]));
}

function splitFrames(body) {
  try {
    return frames.split(body);
  } catch (error) {
    throw new FeedError(error.message);
  }
}

// Reads a whole answer body: { plaintexts, error }. The plaintexts are those
// delivered before the failure, as a pulled client would have delivered them.
function readPlaintexts(body, { serverKeyRaw, challenge, clientAgreementKey, now }) {
  const plaintexts = [];
  try {
    const reader = new frames.FrameReader();
    let handshake = null;
    let sessionKeys = null;
    let expected = 1;
    // Frames are taken one by one, so a broken tail fails only after what precedes it.
    for (let offset = 0; offset < body.length; offset += 1) {
      let completed;
      try {
        completed = reader.push(body.subarray(offset, offset + 1));
      } catch (error) {
        throw new FeedError(error.message);
      }
      for (const frame of completed) {
        if (!handshake) {
          handshake = frame;
          sessionKeys = openHandshake(frame, { serverKeyRaw, challenge, clientAgreementKey, now });
          continue;
        }
        if (now >= sessionKeys.expiresAt) return { plaintexts, error: null };
        try {
          plaintexts.push(session.openDataFrame(sessionKeys, expected, frame));
        } catch (error) {
          if (error.message === 'Catalog sequence') throw new FeedError(error.message);
          throw new FeedError(error.message, 'authentication');
        }
        expected += 1;
      }
    }
    if (!handshake && reader.atBoundary()) throw new FeedError('Missing catalog handshake');
    if (!reader.atBoundary()) throw new FeedError('Truncated catalog stream');
    return { plaintexts, error: null };
  } catch (error) {
    if (!(error instanceof FeedError)) throw error;
    return { plaintexts, error };
  }
}

function openHandshake(frame, { serverKeyRaw, challenge, clientAgreementKey, now }) {
  if (frame[0] !== 0x00 || frame.length > frames.MAX_HANDSHAKE_FRAME) {
    throw new FeedError('Invalid catalog handshake');
  }
  const claims = verifyToken(serverKeyRaw, frame.subarray(1).toString('utf8'), 'varnek-feed-handshake+jwt');
  const bound =
    claims.schema === 'varnek.handshake.v2' &&
    claims.nonce === challenge.nonce &&
    claims.feedKey === challenge.feedKey &&
    claims.clientKey === clientAgreementKey.publicText &&
    Number.isInteger(claims.expiresAt) &&
    now < claims.expiresAt &&
    claims.expiresAt <= now + 315_000;
  if (!bound) throw new FeedError('Catalog handshake binding');
  if (typeof claims.serverKey !== 'string') throw new FeedError('serverKey is not a text', 'type');
  const serverKey = strictBytes(claims.serverKey, 32);
  let secret;
  try {
    secret = keys.sharedSecret(clientAgreementKey.privateKey, serverKey);
  } catch {
    throw new FeedError('Invalid catalog secret');
  }
  if (secret.every((byte) => byte === 0)) throw new FeedError('Invalid catalog secret');
  const info = session.bindingText(claims.nonce, claims.clientKey, claims.serverKey);
  const material = Buffer.from(
    crypto.hkdfSync('sha256', secret, strictBytes(challenge.nonce, 32), info, 40),
  );
  return { claims, info, aesKey: material.subarray(0, 32), noncePrefix: material.subarray(32), expiresAt: claims.expiresAt };
}

// Plaintexts as JSON records; a record that is not a JSON object fails.
function readRecords(body, options) {
  const { plaintexts, error } = readPlaintexts(body, options);
  const records = [];
  for (const plaintext of plaintexts) {
    try {
      records.push(jsonObject(plaintext));
    } catch (recordError) {
      return { records, error: recordError };
    }
  }
  return { records, error };
}

module.exports = { FeedError, verifyToken, openHandshake, readPlaintexts, readRecords, strictBytes };
