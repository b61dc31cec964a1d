'use strict';
// Ed25519 and X25519 keys from 32-byte seeds, so fixed seeds give fixed keys.
const crypto = require('node:crypto');
const base64url = require('./base64url');

// PKCS#8 wrappers of a raw 32-byte private key (RFC 8410).
const ED25519_PKCS8 = Buffer.from('302e020100300506032b657004220420', 'hex');
const X25519_PKCS8 = Buffer.from('302e020100300506032b656e04220420', 'hex');
// SubjectPublicKeyInfo wrappers of a raw 32-byte public key.
const ED25519_SPKI = Buffer.from('302a300506032b6570032100', 'hex');
const X25519_SPKI = Buffer.from('302a300506032b656e032100', 'hex');

function fromSeed(prefix, seed) {
  if (seed.length !== 32) throw new Error('a key seed is 32 bytes');
  const privateKey = crypto.createPrivateKey({
    key: Buffer.concat([prefix, seed]),
    format: 'der',
    type: 'pkcs8',
  });
  const publicKey = crypto.createPublicKey(privateKey);
  const publicRaw = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  return { privateKey, publicKey, publicRaw, publicText: base64url.encode(publicRaw) };
}

const signingKeyFromSeed = (seed) => fromSeed(ED25519_PKCS8, seed);
const agreementKeyFromSeed = (seed) => fromSeed(X25519_PKCS8, seed);

function publicKeyFromRaw(prefix, raw) {
  return crypto.createPublicKey({ key: Buffer.concat([prefix, raw]), format: 'der', type: 'spki' });
}

// Ed25519 verification of `message` under a raw 32-byte public key.
function verifySignature(publicRaw, message, signature) {
  try {
    return crypto.verify(null, message, publicKeyFromRaw(ED25519_SPKI, publicRaw), signature);
  } catch {
    return false;
  }
}

// X25519 of our private key and a peer's raw public key. Throws when the
// result would be all zero (a low-order peer key).
function sharedSecret(privateKey, peerRaw) {
  return crypto.diffieHellman({ privateKey, publicKey: publicKeyFromRaw(X25519_SPKI, peerRaw) });
}

// Seeds for keys that need not be reproducible.
const randomSeed = () => crypto.randomBytes(32);

module.exports = {
  signingKeyFromSeed,
  agreementKeyFromSeed,
  verifySignature,
  sharedSecret,
  randomSeed,
};
