'use strict';
// The encrypted session of one feed answer: keys agreed from the two
// ephemeral X25519 keys and the challenge nonce, then numbered AES-256-GCM frames.
const crypto = require('node:crypto');
const base64url = require('./base64url');
const keys = require('./keys');

const BINDING_LABEL = 'varnek-feed-aes256gcm-v2';
const HANDSHAKE_TYPE = 0x00;
const DATA_TYPE = 0x01;

function bindingText(nonce, clientKey, serverKey) {
  return Buffer.from(JSON.stringify([BINDING_LABEL, nonce, clientKey, serverKey]), 'utf8');
}

// Key material of one session. serverKeyText may name a key other than our
// own (a fault that sends a foreign key), so it is passed separately.
function deriveSessionKeys({ nonce, clientKey, serverKeyText, ownAgreementKey }) {
  const info = bindingText(nonce, clientKey, serverKeyText);
  const secret = keys.sharedSecret(ownAgreementKey.privateKey, base64url.decode(clientKey, 32));
  const salt = base64url.decode(nonce, 32);
  const material = Buffer.from(crypto.hkdfSync('sha256', secret, salt, info, 40));
  return { info, sharedSecret: secret, aesKey: material.subarray(0, 32), noncePrefix: material.subarray(32, 40) };
}

function handshakeFrame(token) {
  return Buffer.concat([Buffer.from([HANDSHAKE_TYPE]), Buffer.from(token, 'utf8')]);
}

function header(sequence) {
  const bytes = Buffer.alloc(5);
  bytes[0] = DATA_TYPE;
  bytes.writeUInt32BE(sequence, 1);
  return bytes;
}

function dataFrame(sessionKeys, sequence, plaintext) {
  const head = header(sequence);
  const iv = Buffer.concat([sessionKeys.noncePrefix, head.subarray(1)]);
  const cipher = crypto.createCipheriv('aes-256-gcm', sessionKeys.aesKey, iv);
  cipher.setAAD(Buffer.concat([sessionKeys.info, head]));
  const ciphertext = Buffer.concat([cipher.update(plaintext), cipher.final()]);
  return Buffer.concat([head, ciphertext, cipher.getAuthTag()]);
}

// The client's side, for tests: the plaintext of a data frame or a thrown error.
function openDataFrame(sessionKeys, expectedSequence, frame) {
  if (frame.length < 22 || frame[0] !== DATA_TYPE || frame.readUInt32BE(1) !== expectedSequence) {
    throw new Error('Catalog sequence');
  }
  const iv = Buffer.concat([sessionKeys.noncePrefix, frame.subarray(1, 5)]);
  const decipher = crypto.createDecipheriv('aes-256-gcm', sessionKeys.aesKey, iv);
  decipher.setAAD(Buffer.concat([sessionKeys.info, frame.subarray(0, 5)]));
  decipher.setAuthTag(frame.subarray(frame.length - 16));
  return Buffer.concat([decipher.update(frame.subarray(5, frame.length - 16)), decipher.final()]);
}

// Numbers and seals the plaintexts of one answer in order.
class SessionSealer {
  constructor(sessionKeys) {
    this.keys = sessionKeys;
    this.sequence = 0;
  }

  seal(plaintext) {
    this.sequence += 1;
    return dataFrame(this.keys, this.sequence, plaintext);
  }
}

module.exports = {
  bindingText,
  deriveSessionKeys,
  handshakeFrame,
  dataFrame,
  openDataFrame,
  SessionSealer,
};
